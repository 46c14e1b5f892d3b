/*
 * Passes the messages that Windows sends to a parent window on to the peer of the child concerned,
 * found from the window handle in the message. Enter, Esc and closing go to the form instead, and
 * the background is painted here. Returning true means the message is dealt with, with result as
 * its answer where one is set.
 */
#include "ui/win32/ContainerPeer.h"

namespace tessary::win32 {

bool TContainerPeer::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    switch (message) {
    case WM_COMMAND:
        // A control's notification carries its window in lParam; commands from the dialog manager
        // carry zero there and their id in the low word of wParam.
        if (lParam != 0) {
            if (TWin32Peer* child = PeerOf(reinterpret_cast<HWND>(lParam))) {
                child->Command(HIWORD(wParam));
            }
            return true;
        }
        // Enter and Esc reach the form from the dialog manager, or from a multi-line edit through its parent.
        if (LOWORD(wParam) == IDOK) {
            FControl.Form().PressEnter();
            return true;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            FControl.Form().PressEscape();
            return true;
        }
        return false;
    case WM_NOTIFY: {
        const auto& header = *reinterpret_cast<const NMHDR*>(lParam);
        TWin32Peer* child = PeerOf(header.hwndFrom);
        return child && child->Notify(header);
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN:
        if (TWin32Peer* child = PeerOf(reinterpret_cast<HWND>(lParam))) {
            // Without a brush from the peer the message counts as not handled, and result stays
            // untouched.
            if (HBRUSH brush = child->Colors(reinterpret_cast<HDC>(wParam))) {
                result = reinterpret_cast<LRESULT>(brush);
                return true;
            }
        }
        return false;
    case WM_DRAWITEM:
        if (TWin32Peer* child = PeerOf(reinterpret_cast<DRAWITEMSTRUCT*>(lParam)->hwndItem)) {
            child->DrawItem(*reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
            result = TRUE;
            return true;
        }
        return false;
    case WM_SETCURSOR: {
        TWin32Peer* child = PeerOf(reinterpret_cast<HWND>(wParam));
        // A child's WM_SETCURSOR is offered to its parent first, so the hand can be set here
        // before the child picks its own cursor.
        if (child && child != this && LOWORD(lParam) == HTCLIENT && child->Control().Cursor() == TCursor::HandPoint) {
            ::SetCursor(::LoadCursor(nullptr, IDC_HAND));
            result = TRUE;
            return true;
        }
        return false;
    }
    case WM_ERASEBKGND: {
        RECT r;
        ::GetClientRect(FWindow.Get(), &r);
        EraseBackground(reinterpret_cast<HDC>(wParam), r);
        result = 1;
        return true;
    }
    case WM_CLOSE:
        // A multi-line edit passes Esc to its parent as WM_CLOSE; a page or panel must not go away.
        FControl.Form().PressEscape();
        return true;
    default:
        return false;
    }
}

} // namespace tessary::win32
