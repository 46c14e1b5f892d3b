// Pieces of the C++ runtime, defined here so that the linker takes these instead of the library's: the stub is copied
// whole into every installer, and the library's own pieces bring in far more than they do.
//
// The stub is built without exceptions: its failures travel as values (core/Failure.h). What is left are the
// library's internal error raisers (a string index out of range, a vector too long, an empty std::function called)
// and a failed allocation, which no code of the stub could handle: they end the program, as an uncaught exception
// did, without pulling in the unwinder and the exception objects that throwing them would.
//
// The default terminate handler prints the uncaught exception's type, which links in a whole symbol demangler. A
// window program has nowhere to print it: this one ends the program as the default one does, quietly.
#include "core/Failure.h"

#include <cstdlib>
#include <new>

namespace __gnu_cxx {

void __verbose_terminate_handler() {
    std::abort();
}

} // namespace __gnu_cxx

namespace std {

[[noreturn]] void __throw_bad_exception() {
    std::abort();
}
[[noreturn]] void __throw_bad_alloc() {
    std::abort();
}
[[noreturn]] void __throw_bad_array_new_length() {
    std::abort();
}
[[noreturn]] void __throw_bad_cast() {
    std::abort();
}
[[noreturn]] void __throw_bad_typeid() {
    std::abort();
}
[[noreturn]] void __throw_bad_function_call() {
    std::abort();
}
[[noreturn]] void __throw_logic_error(const char*) {
    std::abort();
}
[[noreturn]] void __throw_domain_error(const char*) {
    std::abort();
}
[[noreturn]] void __throw_invalid_argument(const char*) {
    std::abort();
}
[[noreturn]] void __throw_length_error(const char*) {
    std::abort();
}
[[noreturn]] void __throw_out_of_range(const char*) {
    std::abort();
}
[[noreturn]] void __throw_runtime_error(const char*) {
    std::abort();
}
[[noreturn]] void __throw_range_error(const char*) {
    std::abort();
}
[[noreturn]] void __throw_overflow_error(const char*) {
    std::abort();
}
[[noreturn]] void __throw_underflow_error(const char*) {
    std::abort();
}
[[noreturn]] void __throw_out_of_range_fmt(const char*, ...) {
    std::abort();
}
[[noreturn]] void __throw_system_error(int) {
    std::abort();
}

} // namespace std

// The library's operator new throws std::bad_alloc; these end the program instead.
void* operator new(std::size_t size) {
    if (void* p = std::malloc(size ? size : 1)) {
        return p;
    }
    std::abort();
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace tessary {

void RaiseUnrecoverable(const TFailure&) {
    std::abort();
}

} // namespace tessary
