// The stub's own start-up, in place of the C runtime's (the program is linked -nostartfiles). The stub is copied whole
// into every installer, and the runtime's start-up brings some 7 KB the stub has no use for: argument vectors,
// thread-local storage callbacks, pseudo-relocation of data imported from DLLs, a signal-raising exception filter,
// math error reports, and what they import.
//
// What the stub needs from it is done here: the static constructors, WinMain with its arguments, and the exit
// through msvcrt.dll, which runs the static destructors. msvcrt.dll sets up its heap and its exit list itself when it
// is loaded, so malloc, free and exit need nothing from the start-up. Left out, and why that holds:
// - the argument vectors and the environment copy (__getmainargs): WinMain takes the command line as one string;
// - the x87 precision (_fpreset, which widens it to 64 bits): the stub's little floating point (a bar's position, a
//   scaled length) is plain double arithmetic, which the 53 bits Windows sets serve exactly;
// - thread-local storage: the stub has no thread_local data and starts no threads of its own;
// - pseudo-relocations: the link refuses auto-imported data (see installer/CMakeLists.txt), so there are none;
// - the exception filter and invalid-parameter handler: the stub installs no signal handlers, so a fault ends the
//   program as Windows ends it, as it did before;
// - the application type (__set_app_type): msvcrt.dll treats an unset type as a window program's, so abort reports
//   the same way.
#include "installer/SilentInstall.h"

#include <windows.h>

#include <cstdlib>

// msvcrt.dll has no atexit; the compiler registers static destructors with it. msvcrt.dll's own exit list, which
// exit runs last-registered first, takes them.
extern "C" int atexit(void (*function)()) {
    return _onexit(reinterpret_cast<_onexit_t>(function)) ? 0 : -1;
}

// The linker's lists of static constructors and destructors (its script for this target lays each out as -1, the
// functions, then a null). The runtime library's runner of them would bring the stub its only initialised data.
extern "C" void (*__CTOR_LIST__[])();
extern "C" void (*__DTOR_LIST__[])();

namespace {
void RunStaticDestructors() {
    for (void (**destructor)() = __DTOR_LIST__ + 1; *destructor; ++destructor) {
        (*destructor)();
    }
}

// From the list's end to its start, as the compiler's own runner does; then the destructors' list, at exit.
void RunStaticConstructors() {
    std::size_t count = 0;
    while (__CTOR_LIST__[count + 1]) {
        ++count;
    }
    for (std::size_t i = count; i > 0; --i) {
        __CTOR_LIST__[i]();
    }
    atexit(RunStaticDestructors);
}
} // namespace

// The program's entry point (named in installer/CMakeLists.txt). Windows aligns the stack to 4 bytes on 32-bit x86:
// the compiler realigns it here for any code below that may assume 16 (the runtime library's).
extern "C" [[noreturn]] __attribute__((force_align_arg_pointer, used)) void TessaryStubStart() {
    RunStaticConstructors();

    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    ::GetStartupInfoA(&startup);
    const int show = (startup.dwFlags & STARTF_USESHOWWINDOW) ? startup.wShowWindow : SW_SHOWDEFAULT;
    std::exit(WinMain(::GetModuleHandleA(nullptr), nullptr,
                      const_cast<char*>(tessary::SkipProgramName(::GetCommandLineA())), show));
}
