// Owners for the handles only the live host holds: windows, loaded DLLs, LocalAlloc'd memory.
#pragma once

#include "core/HandlesWin32.h"

namespace tessary::live {

struct TWindowTraits {
    static HWND Invalid() { return nullptr; }
    static void Close(HWND h) { ::DestroyWindow(h); }
};
struct TModuleTraits {
    static HMODULE Invalid() { return nullptr; }
    static void Close(HMODULE h) { ::FreeLibrary(h); }
};
struct TLocalTraits {
    static HLOCAL Invalid() { return nullptr; }
    static void Close(HLOCAL h) { ::LocalFree(h); }
};

using TWindow = TUniqueHandle<HWND, TWindowTraits>;
using TModule = TUniqueHandle<HMODULE, TModuleTraits>;
using TLocalMemory = TUniqueHandle<HLOCAL, TLocalTraits>;

} // namespace tessary::live
