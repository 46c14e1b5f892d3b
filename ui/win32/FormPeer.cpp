// A form's top-level window, with its timers; the menu bar is reached only through the menu code's hook.
#include "ui/win32/ContainerPeer.h"
#include "ui/win32/Dpi.h"
#include "ui/win32/GdiCache.h"
#include "ui/Scaling.h"

#include <memory>
#include <utility>

namespace tessary {

namespace win32 {

namespace {

class TTimerPeer : public TPeer {
public:
    TTimerPeer(TTimer& timer, HWND window, UINT_PTR id) : FTimer(timer), FWindow(window), FId(id) { Changed({}); }
    ~TTimerPeer() override { ::KillTimer(FWindow, FId); }
    void Changed(TChange) override {
        ::KillTimer(FWindow, FId);
        if (FTimer.Enabled() && FTimer.Interval() > 0) {
            ::SetTimer(FWindow, FId, static_cast<UINT>(FTimer.Interval()), nullptr);
        }
    }

private:
    TTimer& FTimer;
    HWND FWindow;
    UINT_PTR FId;
};

class TFormPeer : public TContainerPeer {
public:
    explicit TFormPeer(TForm& form) : TContainerPeer(form, form), FForm(form) {}

    // Makes the top-level window, owned by the owner's window, with its menu, children and timers.
    void Create(HWND owner) override;
    void Changed(TChange what) override;
    bool HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
    // The window itself is placed by PlaceWindow.
    void Place() override { PlaceChildren(); }

    // What the layout is scaled to: the dpi of the monitor the window is on.
    int Dpi = DesignDpi;

private:
    TWindowSpec Spec() const override;
    // Sizes the window for its client size at its dpi; where centre is asked for, centred as its position says.
    void PlaceWindow(bool centre);
    void LoadIcons();

    TForm& FForm;
    TLookup<UINT_PTR, TTimer*> FTimers;
    TIconHandle FBigIcon;
    TIconHandle FSmallIcon;
};

} // namespace

int DpiOf(const TControl& control) {
    // A form's peer is always a form peer: CreateWindows gives it.
    auto* form = static_cast<TFormPeer*>(PeerOf(control.Form()));
    return form ? form->Dpi : DesignDpi;
}

TWindowSpec TFormPeer::Spec() const {
    const bool dialog = FForm.BorderStyle() == TBorderStyle::Dialog;
    return {FormClass, WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN | (dialog ? WS_POPUP | DS_MODALFRAME : WS_MINIMIZEBOX),
            DWORD(WS_EX_CONTROLPARENT | (dialog ? WS_EX_DLGMODALFRAME : 0)), FForm.Caption()};
}

void TFormPeer::Create(HWND owner) {
    const TWindowSpec spec = Spec();
    // Made at the layout's size first: its dpi, and so its real size, is known once it exists.
    Adopt(::CreateWindowExA(spec.ExStyle, spec.ClassName, spec.Text.c_str(), spec.Style, FForm.Left(), FForm.Top(),
                            FForm.Width(), FForm.Height(), owner, nullptr, Instance, nullptr));
    FStyle = spec.Style;
    FExStyle = spec.ExStyle;
    HWND window = FWindow.Get();
    Dpi = WindowDpi(window);
    ::SendMessageA(window, WM_SETFONT, reinterpret_cast<WPARAM>(Gdi().Font(FForm.Font(), Dpi)), FALSE);
    LoadIcons();
    if (TMainMenu* menu = FForm.Menu(); menu && !menu->Items().empty()) {
        menu->SetPeer(menu->NewPeer());
    }
    PlaceWindow(true);
    CreateChildWindows(window);
    UINT_PTR timerId = 1;
    for (TTimer* timer : FForm.Timers()) {
        FTimers.emplace_back(timerId, timer);
        timer->SetPeer(std::make_unique<TTimerPeer>(*timer, window, timerId));
        ++timerId;
    }
}

void TFormPeer::LoadIcons() {
    HWND window = FWindow.Get();
    auto load = [this](int width, int height) {
        return FForm.Icon().empty() ? TIconHandle()
                                    : TIconHandle(static_cast<HICON>(
                                          ::LoadImageA(Instance, FForm.Icon().c_str(), IMAGE_ICON, width, height, 0)));
    };
    TIconHandle big = load(::GetSystemMetrics(SM_CXICON), ::GetSystemMetrics(SM_CYICON));
    TIconHandle smallIcon = load(::GetSystemMetrics(SM_CXSMICON), ::GetSystemMetrics(SM_CYSMICON));
    // A window that never had an icon needs none taken away.
    if (big || FBigIcon) {
        ::SendMessageA(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big.Get()));
        ::SendMessageA(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon.Get()));
    }
    // The old icons go once the window no longer shows them.
    FBigIcon = std::move(big);
    FSmallIcon = std::move(smallIcon);
}

void TFormPeer::PlaceWindow(bool centre) {
    const TRect client = ScaleRect({0, 0, FForm.Width(), FForm.Height()}, Dpi);
    RECT r{0, 0, client.Width, client.Height};
    AdjustForDpi(r, FStyle, FForm.Menu() && !FForm.Menu()->Items().empty(), FExStyle, Dpi);
    const int width = r.right - r.left;
    const int height = r.bottom - r.top;
    // The position is a place on the screen, in its own pixels: not scaled.
    int left = FForm.Left();
    int top = FForm.Top();
    HWND owner = FForm.Owner() ? HandleOf(*FForm.Owner()) : nullptr;
    if (centre && FForm.Position() == TFormPosition::OwnerFormCenter && owner) {
        RECT o;
        ::GetWindowRect(owner, &o);
        left = o.left + (o.right - o.left - width) / 2;
        top = o.top + (o.bottom - o.top - height) / 2;
    }
    if (centre && FForm.Position() == TFormPosition::ScreenCenter) {
        RECT area{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
        ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
        left = area.left + (area.right - area.left - width) / 2;
        top = area.top + (area.bottom - area.top - height) / 2;
    }
    ::SetWindowPos(FWindow.Get(), nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void TFormPeer::Changed(TChange what) {
    if (!Live()) {
        return;
    }
    switch (what) {
    case TChange::Bounds:
        PlaceWindow(false);
        Place();
        break;
    case TChange::Visible:
        // Shown and hidden by the window system's ShowForm and HideForm.
        break;
    case TChange::Style:
        // A frame of another width around the same client area.
        Restyle();
        PlaceWindow(false);
        break;
    case TChange::Picture:
        LoadIcons();
        break;
    case TChange::Placement:
        PlaceWindow(true);
        break;
    default:
        TContainerPeer::Changed(what);
        break;
    }
}

bool TFormPeer::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    switch (message) {
    case WM_COMMAND:
        if (lParam == 0 && HIWORD(wParam) == 0 && MenuMessage && MenuMessage(FForm, message, wParam)) {
            return true;
        }
        return TContainerPeer::HandleMessage(message, wParam, lParam, result);
    case WM_TIMER: {
        TTimer** timer = Find(FTimers, static_cast<UINT_PTR>(wParam));
        if (timer && (*timer)->Enabled()) {
            (*timer)->Fire();
        }
        return true;
    }
    case WM_CLOSE:
        FForm.Close();
        return true;
    case WM_ENDSESSION:
        if (wParam && FForm.OnEndSession) {
            FForm.OnEndSession();
        }
        result = 0;
        return true;
    case WM_ERASEBKGND:
        return false;
    case DpiChangedMessage: {
        // Moved to a monitor of another density: the layout is scaled again, in the rectangle the system suggests.
        Dpi = HIWORD(wParam) ? HIWORD(wParam) : DesignDpi;
        const RECT& suggested = *reinterpret_cast<const RECT*>(lParam);
        ::SetWindowPos(FWindow.Get(), nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                       suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
        Place();
        ::InvalidateRect(FWindow.Get(), nullptr, TRUE);
        return true;
    }
    default:
        return TContainerPeer::HandleMessage(message, wParam, lParam, result);
    }
}

} // namespace win32

std::unique_ptr<TPeer> MakePeer(TForm& form, const TControl&) {
    return std::make_unique<win32::TFormPeer>(form);
}

} // namespace tessary
