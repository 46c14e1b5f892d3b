// The platform: the common controls loaded and the toolkit's window classes registered, whose procedure hands each
// message to the window's peer.
#include "ui/win32/GdiCache.h"
#include "ui/win32/Peer.h"

#include <commctrl.h>

namespace tessary {

namespace win32 {

HINSTANCE Instance = nullptr;

namespace {

LRESULT CALLBACK ToolkitWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    TWin32Peer* peer = PeerOf(window);
    // Messages sent while CreateWindowEx is still running, such as WM_NCCREATE, come before the
    // peer is stored in the window, so they get the default handling.
    if (!peer) {
        return ::DefWindowProcA(window, message, wParam, lParam);
    }
    LRESULT result = 0;
    bool handled = false;
    // The lambda writes handled and result by reference; if it leaves handled false, the message
    // goes on to DefWindowProc.
    peer->Control().Form().Application().HandleEvent(
        [&] { handled = peer->HandleMessage(message, wParam, lParam, result); });
    return handled ? result : ::DefWindowProcA(window, message, wParam, lParam);
}

} // namespace

} // namespace win32

using namespace win32;

HWND Win32Handle(const TControl& control) {
    return HandleOf(control);
}

TWin32Platform::TWin32Platform(HINSTANCE instance) {
    Instance = instance;
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES | ICC_TAB_CLASSES | ICC_PROGRESS_CLASS};
    ::InitCommonControlsEx(&controls);

    WNDCLASSEXA form{};
    form.cbSize = sizeof(form);
    form.lpfnWndProc = ToolkitWindowProc;
    form.hInstance = instance;
    form.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
    // A class brush given as a system colour is its index plus one: 15 + 1 = 16 here.
    form.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    form.lpszClassName = FormClass;
    ::RegisterClassExA(&form);

    WNDCLASSEXA container = form;
    // Containers fill their own background on WM_ERASEBKGND, while forms leave that message to
    // DefWindowProc and the brush above.
    container.hbrBackground = nullptr;
    container.lpszClassName = ContainerClass;
    ::RegisterClassExA(&container);
}


} // namespace tessary
