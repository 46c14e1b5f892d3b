// The window system: forms shown, hidden and run modally, and the message loop, which gives a form's keys to its menu
// and its dialog navigation before the windows see them.
#include "ui/win32/GdiCache.h"
#include "ui/win32/Peer.h"

namespace tessary {

namespace win32 {

bool (*MenuMessage)(TForm& form, UINT message, WPARAM wParam) = nullptr;

namespace {

HWND OwnerWindow(const TForm* form) {
    return form ? HandleOf(*form) : nullptr;
}

// A key pressed in a form that a menu item of the form has as its short cut chooses that item.
bool DispatchShortCut(const MSG& message, HWND root) {
    if (message.message != WM_KEYDOWN && message.message != WM_SYSKEYDOWN) {
        return false;
    }
    // Top-level windows of the toolkit are forms.
    TWin32Peer* peer = PeerOf(root);
    return peer && MenuMessage && ::IsWindowEnabled(root) &&
           MenuMessage(peer->Control().Form(), message.message, message.wParam);
}

void DispatchOne(MSG& message) {
    HWND root = message.hwnd ? ::GetAncestor(message.hwnd, GA_ROOT) : nullptr;
    if (root && DispatchShortCut(message, root)) {
        return;
    }
    if (root && PeerOf(root) && ::IsDialogMessageA(root, &message)) {
        return;
    }
    ::TranslateMessage(&message);
    ::DispatchMessageA(&message);
}

void FocusFirstControl(HWND window) {
    HWND first = ::GetNextDlgTabItem(window, nullptr, FALSE);
    if (first) {
        ::SetFocus(first);
    }
}

} // namespace

} // namespace win32

using namespace win32;

void TWin32Windows::CreateWindows(TForm& form) {
    auto peer = form.NewPeer(form);
    auto& made = static_cast<TWin32Peer&>(*peer);
    form.SetPeer(std::move(peer));
    made.Create(OwnerWindow(form.Owner()));
}

void TWin32Windows::ShowForm(TForm& form) {
    HWND window = HandleOf(form);
    ::ShowWindow(window, SW_SHOWNORMAL);
    ::UpdateWindow(window);
    FocusFirstControl(window);
}

void TWin32Windows::HideForm(TForm& form) {
    HWND window = HandleOf(form);
    // The owner takes input again before the box goes, so that it, and no other program, becomes active.
    if (HWND owner = OwnerWindow(form.Owner()); owner && form.Modal()) {
        ::EnableWindow(owner, TRUE);
        ::SetActiveWindow(owner);
    }
    ::ShowWindow(window, SW_HIDE);
}

void TWin32Windows::RunModal(TForm& form) {
    HWND owner = OwnerWindow(form.Owner());
    if (owner) {
        ::EnableWindow(owner, FALSE);
    }
    MSG message;
    while (form.Visible()) {
        BOOL got = ::GetMessageA(&message, nullptr, 0, 0);
        if (got <= 0) {
            // The program is ending: leave the quit for the main loop.
            ::PostQuitMessage(static_cast<int>(message.wParam));
            break;
        }
        DispatchOne(message);
    }
    if (owner) {
        ::EnableWindow(owner, TRUE);
    }
}

void TWin32Windows::RunMessageLoop() {
    MSG message;
    while (::GetMessageA(&message, nullptr, 0, 0) > 0) {
        DispatchOne(message);
    }
}

void TWin32Windows::ProcessMessages() {
    MSG message;
    while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            ::PostQuitMessage(static_cast<int>(message.wParam));
            break;
        }
        DispatchOne(message);
    }
}

void TWin32Windows::Terminate() {
    ::PostQuitMessage(0);
}

TColor TWin32Windows::ColorToRGB(TColor color) {
    return static_cast<TColor>(ToRGB(color));
}

} // namespace tessary
