// Two pieces of the C++ runtime, defined here so that the linker takes these instead of the library's: the stub is
// copied whole into every installer, and the library's own pieces bring in far more than they do.
//
// The default terminate handler prints the uncaught exception's type, which links in a whole symbol demangler. A
// window program has nowhere to print it: this one ends the program as the default one does, quietly.
//
// The library's internal error raisers (a string index out of range, a vector too long, an empty std::function
// called) build std::logic_error and its kin, which keep their text in the library's second, copy-on-write string
// kind, and that comes with its whole implementation. Here they throw the same failures with plain strings: bad_alloc,
// bad_cast and the like as themselves, the text-carrying ones as our Exception with the library's text. Every caller
// in this program catches std::exception, so nothing that is caught changes.
#include "core/Exceptions.h"

#include <cstdarg>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>
#include <typeinfo>

namespace __gnu_cxx {

void __verbose_terminate_handler() {
    std::abort();
}

} // namespace __gnu_cxx

namespace std {

[[noreturn]] void __throw_bad_exception() {
    throw std::bad_exception();
}
[[noreturn]] void __throw_bad_alloc() {
    throw std::bad_alloc();
}
[[noreturn]] void __throw_bad_array_new_length() {
    throw std::bad_array_new_length();
}
[[noreturn]] void __throw_bad_cast() {
    throw std::bad_cast();
}
[[noreturn]] void __throw_bad_typeid() {
    throw std::bad_typeid();
}
[[noreturn]] void __throw_bad_function_call() {
    throw std::bad_function_call();
}
[[noreturn]] void __throw_logic_error(const char* text) {
    throw tessary::Exception(text);
}
[[noreturn]] void __throw_domain_error(const char* text) {
    throw tessary::Exception(text);
}
[[noreturn]] void __throw_invalid_argument(const char* text) {
    throw tessary::Exception(text);
}
[[noreturn]] void __throw_length_error(const char* text) {
    throw tessary::Exception(text);
}
[[noreturn]] void __throw_out_of_range(const char* text) {
    throw tessary::Exception(text);
}
[[noreturn]] void __throw_runtime_error(const char* text) {
    throw tessary::Exception(text);
}
[[noreturn]] void __throw_range_error(const char* text) {
    throw tessary::Exception(text);
}
[[noreturn]] void __throw_overflow_error(const char* text) {
    throw tessary::Exception(text);
}
[[noreturn]] void __throw_underflow_error(const char* text) {
    throw tessary::Exception(text);
}
// The library's texts hold only %zu (a size) and %s.
[[noreturn]] void __throw_out_of_range_fmt(const char* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    std::string text;
    for (const char* p = format; *p; ++p) {
        if (p[0] == '%' && p[1] == 'z' && p[2] == 'u') {
            text += std::to_string(va_arg(arguments, std::size_t));
            p += 2;
        } else if (p[0] == '%' && p[1] == 's') {
            text += va_arg(arguments, const char*);
            ++p;
        } else {
            text += *p;
        }
    }
    va_end(arguments);
    throw tessary::Exception(text);
}

} // namespace std
