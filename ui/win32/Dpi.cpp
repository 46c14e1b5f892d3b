/*
 * Finds a window's dpi and the outer rectangle around a client area, using the per-dpi functions
 * of user32 where they exist and succeed, and the older calls otherwise.
 */
#include "ui/win32/Dpi.h"

#include "ui/Scaling.h"

namespace tessary::win32 {

namespace {

// Functions of user32 that newer systems have; null where this one lacks them (before Windows 10, and some Wine).
template <typename F> F User32Function(const char* name) {
    HMODULE user32 = ::GetModuleHandleA("user32.dll");
    return user32 ? reinterpret_cast<F>(reinterpret_cast<void*>(::GetProcAddress(user32, name))) : nullptr;
}


} // namespace

int WindowDpi(HWND window) {
    using TGetDpiForWindow = UINT(WINAPI*)(HWND);
    // Looked up at the first call only; a null result is kept as well.
    static const auto getDpiForWindow = User32Function<TGetDpiForWindow>("GetDpiForWindow");
    if (getDpiForWindow && window) {
        if (UINT dpi = getDpiForWindow(window)) {
            return static_cast<int>(dpi);
        }
    }
    // The screen's own dpi stands in for the window's, and DesignDpi for that, so the result is
    // always positive.
    TWindowDc screen(nullptr);
    int dpi = screen.Get() ? ::GetDeviceCaps(screen.Get(), LOGPIXELSY) : 0;
    return dpi > 0 ? dpi : DesignDpi;
}


void AdjustForDpi(RECT& rect, DWORD style, bool menu, DWORD exStyle, int dpi) {
    using TAdjustWindowRectExForDpi = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
    static const auto adjustForDpi = User32Function<TAdjustWindowRectExForDpi>("AdjustWindowRectExForDpi");
    // The older call below takes no dpi, so the frame it adds is not measured for the dpi asked
    // for.
    if (adjustForDpi && adjustForDpi(&rect, style, menu ? TRUE : FALSE, exStyle, static_cast<UINT>(dpi))) {
        return;
    }
    ::AdjustWindowRectEx(&rect, style, menu ? TRUE : FALSE, exStyle);
}

} // namespace tessary::win32
