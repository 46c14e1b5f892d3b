// What every peer does: its window made, placed, restyled and made again; the children made in their parent window.
#include "ui/win32/Peer.h"

#include "ui/Scaling.h"
#include "ui/win32/GdiCache.h"

namespace tessary::win32 {

UINT ChildIdsUsed = 0;

std::string WindowText(HWND window) {
    int length = ::GetWindowTextLengthA(window);
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    int got = ::GetWindowTextA(window, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(got < 0 ? 0 : got));
    return text;
}

void TWin32Peer::Create(HWND parentWindow) {
    Adopt(MakeWindow(parentWindow, FirstChildId + ChildIdsUsed++));
    Made();
    CreateChildWindows(parentWindow);
}

HWND TWin32Peer::MakeWindow(HWND parentWindow, UINT id) {
    TWindowSpec spec = Spec();
    const int dpi = DpiOf(FControl);
    RECT r = Where(dpi);
    DWORD style = WS_CHILD | spec.Style | (VisibleWhenMade() ? WS_VISIBLE : 0) | (FControl.Enabled() ? 0 : WS_DISABLED);
    HWND window = ::CreateWindowExA(spec.ExStyle, spec.ClassName, spec.Text.c_str(), style, r.left, r.top,
                                    r.right - r.left, r.bottom - r.top, parentWindow,
                                    reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), Instance, nullptr);
    ::SendMessageA(window, WM_SETFONT, reinterpret_cast<WPARAM>(Gdi().Font(FControl.Font(), dpi)), FALSE);
    FStyle = spec.Style;
    FExStyle = spec.ExStyle;
    return window;
}

void TWin32Peer::Adopt(HWND window) {
    FWindow = TWindow(window);
    if (window) {
        ::SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
}

void TWin32Peer::Changed(TChange what) {
    HWND window = FWindow.Get();
    if (!Live()) {
        return;
    }
    if (MadeState(what)) {
        Made();
        return;
    }
    switch (what) {
    case TChange::Bounds:
        Place();
        break;
    case TChange::Caption:
        SetText(Spec().Text);
        break;
    case TChange::Enabled:
        ::EnableWindow(window, FControl.Enabled() ? TRUE : FALSE);
        break;
    case TChange::Visible:
        ::ShowWindow(window, FControl.Visible() ? SW_SHOW : SW_HIDE);
        break;
    case TChange::Font:
        ::SendMessageA(window, WM_SETFONT, reinterpret_cast<WPARAM>(Gdi().Font(FControl.Font(), DpiOf(FControl))),
                       TRUE);
        break;
    case TChange::Color:
    case TChange::Cursor:
        ::InvalidateRect(window, nullptr, TRUE);
        break;
    case TChange::Repaint:
        ::InvalidateRect(window, nullptr, TRUE);
        ::UpdateWindow(window);
        break;
    case TChange::Style:
        Restyle();
        break;
    default:
        // The rest is what one kind of control has: its own peer takes it.
        break;
    }
}

// Sets the bits of a window long that are in the mask to those of the value.
void SetStyleBits(HWND window, int which, DWORD mask, DWORD value) {
    if (mask) {
        const auto now = static_cast<DWORD>(::GetWindowLongPtrA(window, which));
        ::SetWindowLongPtrA(window, which, static_cast<LONG_PTR>((now & ~mask) | (value & mask)));
    }
}

void TWin32Peer::Restyle() {
    HWND window = FWindow.Get();
    const TWindowSpec spec = Spec();
    // Only the bits that the spec changed: others (a scroll bar shown while needed, the dialog manager's default
    // button) are the window's own.
    const DWORD styles = spec.Style ^ FStyle;
    const DWORD exStyles = spec.ExStyle ^ FExStyle;
    if (!window || (!styles && !exStyles)) {
        return;
    }
    if (styles & FixedStyles()) {
        Recreate();
        return;
    }
    SetStyleBits(window, GWL_STYLE, styles, spec.Style);
    SetStyleBits(window, GWL_EXSTYLE, exStyles, spec.ExStyle);
    FStyle = spec.Style;
    FExStyle = spec.ExStyle;
    // The frame is measured and drawn again for a border that came or went.
    ::SetWindowPos(window, nullptr, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    ::InvalidateRect(window, nullptr, TRUE);
}

void TWin32Peer::Recreate() {
    HWND old = FWindow.Get();
    if (!old) {
        return;
    }
    const bool focused = ::GetFocus() == old;
    HWND fresh = MakeWindow(::GetParent(old), static_cast<UINT>(::GetDlgCtrlID(old)));
    // The new window takes the old one's place in the Tab order, just after it, before the old one goes.
    ::SetWindowPos(fresh, old, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    Adopt(fresh);
    Made();
    if (focused) {
        ::SetFocus(fresh);
    }
}

RECT TWin32Peer::Where(int dpi) const {
    TRect r = ScaledRect(FControl, FWindowParent, dpi);
    return {r.Left, r.Top, r.Left + r.Width, r.Top + r.Height};
}

void TWin32Peer::Place() {
    if (HWND window = FWindow.Get()) {
        const int dpi = DpiOf(FControl);
        RECT r = Where(dpi);
        ::SetWindowPos(window, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                       SWP_NOZORDER | SWP_NOACTIVATE);
        ::SendMessageA(window, WM_SETFONT, reinterpret_cast<WPARAM>(Gdi().Font(FControl.Font(), dpi)), TRUE);
    }
    PlaceChildren();
}

void TWin32Peer::PlaceChildren() {
    // Children of a group box or page control lie in the same parent window: they move with it. Those of other
    // containers keep their places in their own windows, but their sizes and fonts follow the dpi too.
    for (TControl* child : FControl.Controls()) {
        if (TWin32Peer* peer = PeerOf(*child)) {
            peer->Place();
        }
    }
}

// Colours of an edit box: its own text and background, and the system's while it is disabled.
HBRUSH EditColors(const TControl& control, HDC dc) {
    if (!control.Enabled()) {
        return nullptr;
    }
    ::SetTextColor(dc, ToRGB(control.Font().Color));
    ::SetBkColor(dc, ToRGB(control.Color()));
    return Gdi().Brush(control.Color());
}

// Colours of a caption drawn over its parent: its own text colour on the parent's background. A group box's
// children lie in its parent's window; their background is still the group box's.
HBRUSH CaptionColors(const TControl& control, HDC dc) {
    if (control.Enabled()) {
        ::SetTextColor(dc, ToRGB(control.Font().Color));
    }
    ::SetBkMode(dc, TRANSPARENT);
    TColor back = control.Parent() ? control.Parent()->Color() : clBtnFace;
    ::SetBkColor(dc, ToRGB(back));
    return Gdi().Brush(back);
}


void CreateChildren(TControl& parent, HWND parentWindow, const TControl& windowParent) {
    for (TControl* child : parent.Controls()) {
        // Every peer of this backend is one of its own (MakePeer below).
        auto peer = child->NewPeer(windowParent);
        auto& made = static_cast<TWin32Peer&>(*peer);
        child->SetPeer(std::move(peer));
        made.Create(parentWindow);
    }
}

} // namespace tessary::win32
