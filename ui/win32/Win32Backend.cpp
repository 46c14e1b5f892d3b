#include "ui/win32/Win32Backend.h"

#include "core/HandlesWin32.h"
#include "core/Inflate.h"
#include "ui/Scaling.h"

#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tessary {

namespace {

constexpr const char* FormClass = "TessaryForm";
constexpr const char* ContainerClass = "TessaryContainer";
// Child ids start above IDOK and IDCANCEL, menu ids above the child ids, so that neither is taken for the other.
constexpr UINT FirstChildId = 100;
constexpr UINT FirstMenuId = 1000;
// WM_DPICHANGED, which older headers lack.
constexpr UINT DpiChangedMessage = 0x02E0;

HINSTANCE Instance = nullptr;
// How many ids each kind has handed out; counted from zero, they take no initialised data in the program.
UINT ChildIdsUsed = 0;
UINT MenuIdsUsed = 0;

// Functions of user32 that newer systems have; null where this one lacks them (before Windows 10, and some Wine).
template <typename F> F User32Function(const char* name) {
    HMODULE user32 = ::GetModuleHandleA("user32.dll");
    return user32 ? reinterpret_cast<F>(reinterpret_cast<void*>(::GetProcAddress(user32, name))) : nullptr;
}

// The dpi that a window is shown at: the monitor's for a per-monitor aware program, else the system's.
int WindowDpi(HWND window) {
    using TGetDpiForWindow = UINT(WINAPI*)(HWND);
    static const auto getDpiForWindow = User32Function<TGetDpiForWindow>("GetDpiForWindow");
    if (getDpiForWindow && window) {
        if (UINT dpi = getDpiForWindow(window)) {
            return static_cast<int>(dpi);
        }
    }
    TWindowDc screen(nullptr);
    int dpi = screen.Get() ? ::GetDeviceCaps(screen.Get(), LOGPIXELSY) : 0;
    return dpi > 0 ? dpi : DesignDpi;
}

// The window rectangle around a client rectangle, with frame and menu bar as they are drawn at the dpi.
void AdjustForDpi(RECT& rect, DWORD style, bool menu, DWORD exStyle, int dpi) {
    using TAdjustWindowRectExForDpi = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
    static const auto adjustForDpi = User32Function<TAdjustWindowRectExForDpi>("AdjustWindowRectExForDpi");
    if (adjustForDpi && adjustForDpi(&rect, style, menu ? TRUE : FALSE, exStyle, static_cast<UINT>(dpi))) {
        return;
    }
    ::AdjustWindowRectEx(&rect, style, menu ? TRUE : FALSE, exStyle);
}

COLORREF ToRGB(TColor color) {
    if (IsSystemColor(color)) {
        return ::GetSysColor(static_cast<int>(color & 0xFF));
    }
    return static_cast<COLORREF>(color & 0x00FFFFFF);
}

// A window's few fonts, brushes, menu items and timers are found by a look through a list: a tree would be no
// quicker for so few, and takes more room in the program.
template <typename TKey, typename TValue> using TLookup = std::vector<std::pair<TKey, TValue>>;

// The value of the key; null when the list has none.
template <typename TKey, typename TValue> TValue* Find(TLookup<TKey, TValue>& list, const TKey& key) {
    for (auto& [k, value] : list) {
        if (k == key) {
            return &value;
        }
    }
    return nullptr;
}

// What a font is made of: the pixel height is the one it has at the dpi.
struct TFontKey {
    std::string Name;
    int Height;
    bool Bold;
    bool Underline;
    bool operator==(const TFontKey&) const = default;
};

// Fonts and brushes live as long as the program; there are only a few of each.
class TGdiCache {
public:
    // The font at the pixel height it has on a screen of that dpi.
    HFONT Font(const TFont& font, int dpi) {
        TFontKey key{font.Name, ScaleValue(font.Height, dpi), font.Bold, font.Underline};
        if (const TFontHandle* found = Find(FFonts, key)) {
            return found->Get();
        }
        HFONT handle =
            ::CreateFontA(-key.Height, 0, 0, 0, font.Bold ? FW_BOLD : FW_NORMAL, FALSE, font.Underline ? TRUE : FALSE,
                          FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                          DEFAULT_PITCH | FF_DONTCARE, font.Name.c_str());
        return FFonts.emplace_back(std::move(key), TFontHandle(handle)).second.Get();
    }
    HBRUSH Brush(TColor color) {
        COLORREF rgb = ToRGB(color);
        if (const TBrushHandle* found = Find(FBrushes, rgb)) {
            return found->Get();
        }
        return FBrushes.emplace_back(rgb, TBrushHandle(::CreateSolidBrush(rgb))).second.Get();
    }

private:
    TLookup<TFontKey, TFontHandle> FFonts;
    TLookup<COLORREF, TBrushHandle> FBrushes;
};

TGdiCache& Gdi() {
    static TGdiCache cache;
    return cache;
}

std::string WindowText(HWND window) {
    int length = ::GetWindowTextLengthA(window);
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    int got = ::GetWindowTextA(window, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(got < 0 ? 0 : got));
    return text;
}

std::string MemoText(const TStringList& lines) {
    // The edit control shows a final line break as an empty last line; the lines hold none.
    std::string text = lines.Text();
    if (text.size() >= 2) {
        text.resize(text.size() - 2);
    }
    return text;
}

// What a window is made as.
struct TWindowSpec {
    const char* ClassName = nullptr;
    DWORD Style = 0;
    DWORD ExStyle = 0;
    std::string Text;
};

class TWin32Peer;
class TFormPeer;

TWin32Peer* PeerOf(HWND window) {
    return window ? reinterpret_cast<TWin32Peer*>(::GetWindowLongPtrA(window, GWLP_USERDATA)) : nullptr;
}

// The peer this backend gave the control; null before its form's windows are made.
TWin32Peer* PeerOf(const TControl& control);
HWND HandleOf(const TControl& control);
// The dpi of the control's form window; the layout's own before the window is made.
int DpiOf(const TControl& control);
void CreateChildren(TControl& parent, HWND parentWindow, const TControl& windowParent);

// The window of a control, and the control whose window is its parent window: controls inside a group box are
// children of the group box's own parent window, the sheets of a page control children of the page control's.
// Each kind of control has a peer class of its own, chosen once by MakePeer; this one does what all share.
class TWin32Peer : public TPeer {
public:
    TWin32Peer(TControl& control, const TControl& windowParent) : FControl(control), FWindowParent(windowParent) {}

    HWND Handle() const { return FWindow.Get(); }
    TControl& Control() const { return FControl; }

    // Makes the window in its parent window, then those of the children.
    virtual void Create(HWND parentWindow);
    void Changed(TChange what) override;
    // Messages to the toolkit's own window classes; false sends them on to DefWindowProc.
    virtual bool HandleMessage(UINT, WPARAM, LPARAM, LRESULT&) { return false; }
    // A WM_COMMAND notification that the control sent to its parent window.
    virtual void Command(WORD) {}
    // A WM_NOTIFY notification; true when it was the control's to handle.
    virtual bool Notify(const NMHDR&) { return false; }
    // Colours of the control, asked by its parent window; null leaves them to the system.
    virtual HBRUSH Colors(HDC) { return nullptr; }
    virtual void DrawItem(const DRAWITEMSTRUCT&) {}
    // Where the window lies in its parent window at the dpi.
    virtual RECT Where(int dpi) const;
    // Puts the window where the layout places it at the form's dpi, with the font of that dpi; then the children.
    virtual void Place();
    void PlaceChildren();

protected:
    virtual TWindowSpec Spec() const = 0;
    // Styles that the window's class reads only when the window is made: a change of one makes the window again.
    virtual DWORD FixedStyles() const { return 0; }
    virtual bool VisibleWhenMade() const { return FControl.Visible(); }
    // Gives a window just made the state that its spec does not carry.
    virtual void Made() {}
    // The change is of that state: Made gives it again.
    virtual bool MadeState(TChange) const { return false; }
    virtual void CreateChildWindows(HWND) {}

    bool Live() const { return FWindow && !FUpdating; }
    // The window made where the layout places it at the form's dpi, with its font; not yet the peer's.
    HWND MakeWindow(HWND parentWindow, UINT id);
    // The peer takes the window, the old one going.
    void Adopt(HWND window);
    void SetText(const std::string& text) { ::SetWindowTextA(FWindow.Get(), text.c_str()); }
    // Brings the window's styles to what the spec says now: in place, or by making the window again where its class
    // takes them only when it is made.
    void Restyle();
    void Recreate();

    TControl& FControl;
    const TControl& FWindowParent;
    TWindow FWindow;
    // The styles of the spec that the window has now.
    DWORD FStyle = 0;
    DWORD FExStyle = 0;
    bool FUpdating = false; // the control is taking a change from its window; no echo back
};

TWin32Peer* PeerOf(const TControl& control) {
    // Every control's peer on this backend is one of ours (CreateChildren, CreateWindows).
    return static_cast<TWin32Peer*>(control.Peer());
}

HWND HandleOf(const TControl& control) {
    TWin32Peer* peer = PeerOf(control);
    return peer ? peer->Handle() : nullptr;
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

// A button's click, when the button takes input.
void ClickOf(TControl& button, WORD code) {
    if (code == BN_CLICKED && button.Enabled()) {
        button.Click();
    }
}

DWORD TabStyle(const TControl& control) {
    return control.TabStop() ? WS_TABSTOP : 0;
}

class TLabelPeer : public TWin32Peer {
public:
    TLabelPeer(TLabel& label, const TControl& windowParent) : TWin32Peer(label, windowParent), FLabel(label) {}

    void Changed(TChange what) override {
        TWin32Peer::Changed(what);
        // The caption, and whether it wraps, decide how wide it may grow.
        if ((what == TChange::Caption || what == TChange::Style) && Live()) {
            Place();
        }
    }
    void Command(WORD code) override {
        if (code == STN_CLICKED) {
            FLabel.Click();
        }
    }
    HBRUSH Colors(HDC dc) override { return CaptionColors(FLabel, dc); }

    // Text does not grow in proportion to the dpi: a one-line caption may need more than its scaled box, and takes
    // it from the free room beside it rather than being cut off.
    RECT Where(int dpi) const override {
        RECT r = TWin32Peer::Where(dpi);
        if (!FLabel.WordWrap()) {
            TWindowDc screen(nullptr);
            TSelection font(screen.Get(), Gdi().Font(FLabel.Font(), dpi));
            SIZE text{};
            const std::string& caption = FLabel.Caption();
            ::GetTextExtentPoint32A(screen.Get(), caption.c_str(), static_cast<int>(caption.size()), &text);
            if (text.cx > r.right - r.left) {
                r.right = r.left + std::min<int>(text.cx, LabelRoom(FLabel, dpi));
            }
        }
        return r;
    }

private:
    TWindowSpec Spec() const override {
        return {"STATIC", DWORD(SS_NOTIFY | SS_NOPREFIX | (FLabel.WordWrap() ? SS_LEFT : SS_LEFTNOWORDWRAP)), 0,
                FLabel.Caption()};
    }

    TLabel& FLabel;
};

LRESULT CALLBACK EditSubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR);

class TEditPeer : public TWin32Peer {
public:
    TEditPeer(TEdit& edit, const TControl& windowParent) : TWin32Peer(edit, windowParent), FEdit(edit) {}

    void Changed(TChange what) override {
        if (what == TChange::Text && Live()) {
            FUpdating = true;
            SetText(FEdit.Text());
            FUpdating = false;
        } else {
            TWin32Peer::Changed(what);
        }
    }
    void Command(WORD code) override {
        if (code == EN_CHANGE && !FUpdating) {
            FUpdating = true;
            FEdit.SetText(WindowText(FWindow.Get()));
            FUpdating = false;
        }
    }
    HBRUSH Colors(HDC dc) override { return EditColors(FEdit, dc); }

    // A typed character, through the edit's key filter; false when the filter dropped it.
    bool KeyPress(WPARAM& key) {
        char typed = static_cast<char>(key);
        FEdit.Form().Application().HandleEvent([&] { FEdit.KeyPress(typed); });
        key = static_cast<unsigned char>(typed);
        return typed != '\0';
    }

private:
    TWindowSpec Spec() const override {
        return {"EDIT", ES_AUTOHSCROLL | TabStyle(FEdit), WS_EX_CLIENTEDGE, FEdit.Text()};
    }
    void Made() override { ::SetWindowSubclass(FWindow.Get(), EditSubclassProc, 1, 0); }

    TEdit& FEdit;
};

// Typed characters pass the edit's key filter before the edit sees them.
LRESULT CALLBACK EditSubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
    if (message == WM_CHAR) {
        // Only edits are subclassed here: the peer is an edit's.
        if (auto* peer = static_cast<TEditPeer*>(PeerOf(window)); peer && !peer->KeyPress(wParam)) {
            return 0;
        }
    }
    return ::DefSubclassProc(window, message, wParam, lParam);
}

class TMemoPeer : public TWin32Peer {
public:
    TMemoPeer(TMemo& memo, const TControl& windowParent) : TWin32Peer(memo, windowParent), FMemo(memo) {}

    void Changed(TChange what) override {
        if (!Live()) {
            return;
        }
        HWND window = FWindow.Get();
        switch (what) {
        case TChange::Text:
            FUpdating = true;
            SetText(MemoText(FMemo.Lines()));
            if (FMemo.ScrollBars() == TScrollStyle::Vertical || FMemo.ScrollBars() == TScrollStyle::Both) {
                // A log shows its newest line.
                int length = ::GetWindowTextLengthA(window);
                ::SendMessageA(window, EM_SETSEL, length, length);
                ::SendMessageA(window, EM_SCROLLCARET, 0, 0);
            }
            FitScrollBar();
            FUpdating = false;
            break;
        case TChange::ReadOnly:
            ::SendMessageA(window, EM_SETREADONLY, FMemo.ReadOnly() ? TRUE : FALSE, 0);
            Restyle();
            break;
        default:
            TWin32Peer::Changed(what);
            if (what == TChange::Font) {
                FitScrollBar();
            }
            break;
        }
    }
    void Command(WORD code) override {
        if (code == EN_CHANGE && !FUpdating) {
            TStringList lines;
            lines.SetText(WindowText(FWindow.Get()));
            FUpdating = true;
            FMemo.SetLines(lines);
            FUpdating = false;
            FitScrollBar();
        }
    }
    HBRUSH Colors(HDC dc) override { return EditColors(FMemo, dc); }
    void Place() override {
        TWin32Peer::Place();
        FitScrollBar();
    }

private:
    TWindowSpec Spec() const override {
        DWORD style = ES_MULTILINE | ES_AUTOVSCROLL | TabStyle(FMemo);
        style |= FMemo.WordWrap() ? 0 : ES_AUTOHSCROLL;
        style |= FMemo.ReadOnly() ? ES_READONLY : ES_WANTRETURN;
        TScrollStyle bars = FMemo.ScrollBars();
        // A bar that shows only when needed is made with the window, so that the edit keeps its range and thumb up
        // to date; FitScrollBar hides it while the text fits.
        bool vertical =
            bars == TScrollStyle::Vertical || bars == TScrollStyle::Both || bars == TScrollStyle::AutoVertical;
        style |= vertical ? WS_VSCROLL : 0;
        style |= (bars == TScrollStyle::Horizontal || bars == TScrollStyle::Both) ? WS_HSCROLL : 0;
        return {"EDIT", style, FMemo.Border() ? DWORD(WS_EX_CLIENTEDGE) : DWORD(0), MemoText(FMemo.Lines())};
    }
    // An edit wraps, and keeps its scroll bars, as it was made; its border may change in place.
    DWORD FixedStyles() const override { return ES_AUTOHSCROLL | WS_VSCROLL | WS_HSCROLL; }
    void Made() override { FitScrollBar(); }
    // A memo whose scroll bar shows only while its text does not fit shows or hides it now.
    void FitScrollBar();

    TMemo& FMemo;
};

void TMemoPeer::FitScrollBar() {
    HWND window = FWindow.Get();
    if (!window || FMemo.ScrollBars() != TScrollStyle::AutoVertical) {
        return;
    }
    auto overflows = [window] {
        RECT text{};
        ::SendMessageA(window, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&text));
        TEXTMETRICA metrics{};
        {
            TWindowDc dc(window);
            TSelection font(dc.Get(), reinterpret_cast<HGDIOBJ>(::SendMessageA(window, WM_GETFONT, 0, 0)));
            ::GetTextMetricsA(dc.Get(), &metrics);
        }
        const int shown = std::max<int>(1, (text.bottom - text.top) / std::max<int>(1, metrics.tmHeight));
        return ::SendMessageA(window, EM_GETLINECOUNT, 0, 0) > shown;
    };
    // The bar narrows the text, which can only add lines: it stays while the text overflows with it, and goes
    // only when the text fits without it.
    const bool shown = (::GetWindowLongPtrA(window, GWL_STYLE) & WS_VSCROLL) != 0;
    if (shown && overflows()) {
        return;
    }
    if (shown) {
        ::ShowScrollBar(window, SB_VERT, FALSE);
    }
    if (overflows()) {
        ::ShowScrollBar(window, SB_VERT, TRUE);
    }
}

class TButtonPeer : public TWin32Peer {
public:
    TButtonPeer(TButton& button, const TControl& windowParent) : TWin32Peer(button, windowParent), FButton(button) {}

    void Changed(TChange what) override {
        TWin32Peer::Changed(what);
        if (what == TChange::Style && Live()) {
            // The button draws its default frame anew.
            ::SendMessageA(FWindow.Get(), BM_SETSTYLE, ButtonStyle(), TRUE);
        }
    }
    void Command(WORD code) override { ClickOf(FButton, code); }

private:
    DWORD ButtonStyle() const { return FButton.Default() ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON; }
    TWindowSpec Spec() const override { return {"BUTTON", ButtonStyle() | TabStyle(FButton), 0, FButton.Caption()}; }

    TButton& FButton;
};

class TCheckBoxPeer : public TWin32Peer {
public:
    TCheckBoxPeer(TCheckBox& check, const TControl& windowParent) : TWin32Peer(check, windowParent), FCheck(check) {}

    void Command(WORD code) override { ClickOf(FCheck, code); }
    HBRUSH Colors(HDC dc) override { return CaptionColors(FCheck, dc); }

private:
    TWindowSpec Spec() const override { return {"BUTTON", BS_CHECKBOX | TabStyle(FCheck), 0, FCheck.Caption()}; }
    void Made() override {
        ::SendMessageA(FWindow.Get(), BM_SETCHECK, FCheck.Checked() ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    bool MadeState(TChange what) const override { return what == TChange::Checked; }

    TCheckBox& FCheck;
};

class TGroupBoxPeer : public TWin32Peer {
public:
    TGroupBoxPeer(TGroupBox& group, const TControl& windowParent) : TWin32Peer(group, windowParent), FGroup(group) {}

    HBRUSH Colors(HDC dc) override { return CaptionColors(FGroup, dc); }

private:
    TWindowSpec Spec() const override { return {"BUTTON", BS_GROUPBOX, 0, FGroup.Caption()}; }
    // The group box's frame is drawn around its children; they are children of its parent window.
    void CreateChildWindows(HWND parentWindow) override { CreateChildren(FGroup, parentWindow, FWindowParent); }

    TGroupBox& FGroup;
};

class TProgressBarPeer : public TWin32Peer {
public:
    TProgressBarPeer(TProgressBar& bar, const TControl& windowParent) : TWin32Peer(bar, windowParent), FBar(bar) {}

private:
    TWindowSpec Spec() const override { return {PROGRESS_CLASSA, 0, 0, ""}; }
    void Made() override {
        ::SendMessageA(FWindow.Get(), PBM_SETRANGE32, FBar.Min(), FBar.Max());
        ::SendMessageA(FWindow.Get(), PBM_SETPOS, FBar.Position(), 0);
    }
    bool MadeState(TChange what) const override { return what == TChange::Position; }

    TProgressBar& FBar;
};

// A bitmap stored compressed among the resources, of the type ZBITMAP: the size of the .bmp file (4 bytes, least
// significant first), then the file as one zlib stream. Empty when there is none or it is damaged.
TBitmapHandle LoadCompressedBitmap(const char* name) {
    HRSRC found = ::FindResourceA(Instance, name, "ZBITMAP");
    HGLOBAL loaded = found ? ::LoadResource(Instance, found) : nullptr;
    const auto* data = loaded ? static_cast<const unsigned char*>(::LockResource(loaded)) : nullptr;
    const DWORD length = found ? ::SizeofResource(Instance, found) : 0;
    if (!data || length < 4) {
        return {};
    }
    const DWORD size = data[0] | data[1] << 8 | data[2] << 16 | static_cast<DWORD>(data[3]) << 24;
    constexpr DWORD HeaderSize = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
    if (size < HeaderSize || size > 64u << 20) {
        return {};
    }
    std::vector<unsigned char> file(size);
    std::size_t inflated = size;
    if (!InflateBuffer(data + 4, length - 4, file.data(), inflated) || inflated != size) {
        return {};
    }
    BITMAPFILEHEADER header;
    std::memcpy(&header, file.data(), sizeof header);
    if (header.bfType != 0x4D42 || header.bfOffBits < HeaderSize || header.bfOffBits > size) {
        return {};
    }
    void* bits = nullptr;
    TBitmapHandle bitmap(::CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(file.data() + sizeof header),
                                            DIB_RGB_COLORS, &bits, nullptr, 0));
    DIBSECTION section{};
    if (!bitmap || ::GetObjectA(bitmap.Get(), sizeof section, &section) != sizeof section) {
        return {};
    }
    const DWORD pixels = static_cast<DWORD>(section.dsBm.bmWidthBytes) * static_cast<DWORD>(section.dsBm.bmHeight);
    if (pixels > size - header.bfOffBits) {
        return {};
    }
    std::memcpy(bits, file.data() + header.bfOffBits, pixels);
    return bitmap;
}

class TImagePeer : public TWin32Peer {
public:
    TImagePeer(TImage& image, const TControl& windowParent) : TWin32Peer(image, windowParent), FImage(image) {}

    void Place() override {
        TWin32Peer::Place();
        ::InvalidateRect(FWindow.Get(), nullptr, TRUE);
    }
    void DrawItem(const DRAWITEMSTRUCT& item) override;

private:
    TWindowSpec Spec() const override { return {"STATIC", SS_OWNERDRAW, 0, ""}; }
    // Loads the picture and shows it.
    void Made() override;
    bool MadeState(TChange what) const override { return what == TChange::Picture; }

    TImage& FImage;
    TBitmapHandle FBitmap;
};

void TImagePeer::Made() {
    FBitmap.Close();
    if (!FImage.Picture().empty()) {
        const char* name = FImage.Picture().c_str();
        FBitmap = LoadCompressedBitmap(name);
        if (!FBitmap) {
            FBitmap = TBitmapHandle(
                static_cast<HBITMAP>(::LoadImageA(Instance, name, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
        }
    }
    ::InvalidateRect(FWindow.Get(), nullptr, TRUE);
}

void TImagePeer::DrawItem(const DRAWITEMSTRUCT& item) {
    const TControl* parent = FImage.Parent();
    ::FillRect(item.hDC, &item.rcItem, Gdi().Brush(parent ? parent->Color() : clBtnFace));
    if (!FBitmap) {
        return;
    }
    BITMAP info{};
    ::GetObjectA(FBitmap.Get(), sizeof(info), &info);
    const int width = info.bmWidth;
    const int height = info.bmHeight;
    TDcHandle memory(::CreateCompatibleDC(item.hDC));
    TSelection picture(memory.Get(), FBitmap.Get());
    // On a denser screen the picture is drawn larger, smoothed. The transparent colour is taken out at the picture's
    // own size first, over the background, so that smoothing does not blend it into the edges.
    HDC source = memory.Get();
    TDcHandle flat;
    TBitmapHandle flatBitmap;
    std::unique_ptr<TSelection> flatSelection;
    if (FImage.TransparentColor() != clNone) {
        flat = TDcHandle(::CreateCompatibleDC(item.hDC));
        flatBitmap = TBitmapHandle(::CreateCompatibleBitmap(item.hDC, width, height));
        flatSelection = std::make_unique<TSelection>(flat.Get(), flatBitmap.Get());
        RECT all{0, 0, width, height};
        ::FillRect(flat.Get(), &all, Gdi().Brush(parent ? parent->Color() : clBtnFace));
        ::GdiTransparentBlt(flat.Get(), 0, 0, width, height, memory.Get(), 0, 0, width, height,
                            ToRGB(FImage.TransparentColor()));
        source = flat.Get();
    }
    const int dpi = DpiOf(FImage);
    const int scaledWidth = ScaleValue(width, dpi);
    const int scaledHeight = ScaleValue(height, dpi);
    if (scaledWidth == width && scaledHeight == height) {
        ::BitBlt(item.hDC, 0, 0, width, height, source, 0, 0, SRCCOPY);
        return;
    }
    int oldMode = ::SetStretchBltMode(item.hDC, HALFTONE);
    POINT oldOrigin{};
    ::SetBrushOrgEx(item.hDC, 0, 0, &oldOrigin);
    ::StretchBlt(item.hDC, 0, 0, scaledWidth, scaledHeight, source, 0, 0, width, height, SRCCOPY);
    ::SetBrushOrgEx(item.hDC, oldOrigin.x, oldOrigin.y, nullptr);
    ::SetStretchBltMode(item.hDC, oldMode);
}

std::vector<TTabSheet*> TabbedSheets(const TPageControl& pages) {
    std::vector<TTabSheet*> sheets;
    for (TTabSheet* sheet : pages.Sheets()) {
        if (sheet->TabVisible()) {
            sheets.push_back(sheet);
        }
    }
    return sheets;
}

TButton* DefaultButtonWithin(TControl& parent) {
    for (TControl* child : parent.Controls()) {
        if (child->Kind() == TControlKind::Button) {
            auto* button = static_cast<TButton*>(child);
            if (button->Default() && button->Enabled()) {
                return button;
            }
        }
        if (TButton* found = DefaultButtonWithin(*child)) {
            return found;
        }
    }
    return nullptr;
}

// A page switch must not leave the keyboard focus on a control of the page that went away: it moves to the new
// page's default button, or else to its first control.
void KeepFocusOnActivePage(TPageControl& pages) {
    HWND focus = ::GetFocus();
    if (!focus || (::IsWindowVisible(focus) && ::IsWindowEnabled(focus)) || !pages.ActivePage()) {
        return;
    }
    TButton* button = DefaultButtonWithin(*pages.ActivePage());
    HWND target = button ? HandleOf(*button) : nullptr;
    if (!target) {
        target = ::GetNextDlgTabItem(::GetAncestor(focus, GA_ROOT), nullptr, FALSE);
    }
    if (target) {
        ::SetFocus(target);
    }
}

void ShowActiveSheet(TPageControl& pages) {
    for (TTabSheet* sheet : pages.Sheets()) {
        if (HWND window = HandleOf(*sheet)) {
            bool show = sheet->Visible() && sheet == pages.ActivePage();
            ::ShowWindow(window, show ? SW_SHOW : SW_HIDE);
        }
    }
    KeepFocusOnActivePage(pages);
}

// A tab control with a tab for each sheet whose tab is visible; without any, no window: only the sheets show.
class TPageControlPeer : public TWin32Peer {
public:
    TPageControlPeer(TPageControl& pages, const TControl& windowParent)
        : TWin32Peer(pages, windowParent), FPages(pages) {}

    void Create(HWND parentWindow) override {
        if (FPages.AnyTabVisible()) {
            TWin32Peer::Create(parentWindow);
            // The tab strip lies beneath its sheets.
            ::SetWindowPos(FWindow.Get(), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        } else {
            CreateChildWindows(parentWindow);
            ShowActiveSheet(FPages);
        }
    }
    void Changed(TChange what) override {
        if (what == TChange::ActivePage) {
            if (Live()) {
                auto sheets = TabbedSheets(FPages);
                auto found = std::find(sheets.begin(), sheets.end(), FPages.ActivePage());
                int index = found == sheets.end() ? -1 : static_cast<int>(found - sheets.begin());
                ::SendMessageA(FWindow.Get(), TCM_SETCURSEL, index, 0);
            }
            ShowActiveSheet(FPages);
        } else {
            TWin32Peer::Changed(what);
        }
    }
    bool Notify(const NMHDR& header) override {
        if (header.code != TCN_SELCHANGE) {
            return false;
        }
        int index = static_cast<int>(::SendMessageA(header.hwndFrom, TCM_GETCURSEL, 0, 0));
        auto sheets = TabbedSheets(FPages);
        if (index >= 0 && index < static_cast<int>(sheets.size())) {
            FPages.SetActivePage(*sheets[static_cast<std::size_t>(index)]);
        }
        return true;
    }
    // The tabs anew, after a sheet's caption changed or a tab came or went.
    void FillTabs();

private:
    TWindowSpec Spec() const override { return {WC_TABCONTROLA, WS_CLIPSIBLINGS | TabStyle(FPages), 0, ""}; }
    void Made() override { FillTabs(); }
    bool MadeState(TChange what) const override { return what == TChange::TabVisible; }
    // The sheets lie over the tab control, in its parent window.
    void CreateChildWindows(HWND parentWindow) override { CreateChildren(FPages, parentWindow, FWindowParent); }

    TPageControl& FPages;
};

void TPageControlPeer::FillTabs() {
    HWND tabs = FWindow.Get();
    if (!tabs) {
        return;
    }
    ::SendMessageA(tabs, TCM_DELETEALLITEMS, 0, 0);
    int index = 0;
    int selected = -1;
    for (TTabSheet* sheet : TabbedSheets(FPages)) {
        TCITEMA item{};
        item.mask = TCIF_TEXT;
        std::string caption = sheet->Caption();
        item.pszText = caption.data();
        ::SendMessageA(tabs, TCM_INSERTITEMA, index, reinterpret_cast<LPARAM>(&item));
        if (sheet == FPages.ActivePage()) {
            selected = index;
        }
        ++index;
    }
    ::SendMessageA(tabs, TCM_SETCURSEL, selected, 0);
}

// A window of the toolkit's own class that holds controls: it hands its children's notifications to their peers and
// paints its background in its colour.
class TContainerPeer : public TWin32Peer {
public:
    using TWin32Peer::TWin32Peer;
    bool HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

protected:
    void CreateChildWindows(HWND) override { CreateChildren(FControl, FWindow.Get(), FControl); }
    virtual void EraseBackground(HDC dc, const RECT& client) { ::FillRect(dc, &client, Gdi().Brush(FControl.Color())); }
};

bool TContainerPeer::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    switch (message) {
    case WM_COMMAND:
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

class TPanelPeer : public TContainerPeer {
public:
    TPanelPeer(TPanel& panel, const TControl& windowParent) : TContainerPeer(panel, windowParent), FPanel(panel) {}

private:
    // Panels often lie inside a group box, which is their sibling: they must not clip themselves away from it.
    TWindowSpec Spec() const override { return {ContainerClass, 0, WS_EX_CONTROLPARENT, ""}; }
    void EraseBackground(HDC dc, const RECT& client) override {
        TContainerPeer::EraseBackground(dc, client);
        if (FPanel.Bevel() != TBevel::None) {
            RECT r = client;
            ::DrawEdge(dc, &r, FPanel.Bevel() == TBevel::Lowered ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
        }
    }

    TPanel& FPanel;
};

class TTabSheetPeer : public TContainerPeer {
public:
    TTabSheetPeer(TTabSheet& sheet, const TControl& windowParent)
        : TContainerPeer(sheet, windowParent), FSheet(sheet) {}

    void Changed(TChange what) override {
        if (what == TChange::Caption && Live()) {
            if (auto* pages = static_cast<TPageControlPeer*>(PeerOf(FSheet.PageControl()))) {
                pages->FillTabs();
            }
        } else if (what == TChange::Visible && Live()) {
            ShowActiveSheet(FSheet.PageControl());
        } else {
            TContainerPeer::Changed(what);
        }
    }
    // A sheet fills the display area of its tab control, which the control itself knows: its tab strip and frame
    // are not drawn in proportion to the dpi everywhere.
    RECT Where(int dpi) const override {
        TWin32Peer* pages = PeerOf(FSheet.PageControl());
        if (HWND tabs = pages ? pages->Handle() : nullptr) {
            RECT area = pages->Where(dpi);
            ::SendMessageA(tabs, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
            return area;
        }
        return TContainerPeer::Where(dpi);
    }

private:
    // Kept clear of the tab strip beneath them.
    TWindowSpec Spec() const override { return {ContainerClass, WS_CLIPSIBLINGS, WS_EX_CONTROLPARENT, ""}; }
    bool VisibleWhenMade() const override { return FSheet.Visible() && FSheet.PageControl().ActivePage() == &FSheet; }

    TTabSheet& FSheet;
};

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

// The caption with the short cut's text after a tab, where the menu draws it right-aligned.
std::string MenuText(const TMenuItem& item) {
    return item.ShortCut() ? item.Caption() + "\t" + ShortCutText(item.ShortCut()) : item.Caption();
}

class TMenuPeer : public TPeer {
public:
    TMenuPeer(TMenuItem& item, HMENU menu, UINT id) : FItem(item), FMenu(menu), FId(id) {}
    void Changed(TChange what) override {
        if (what == TChange::Enabled) {
            ::EnableMenuItem(FMenu, FId, MF_BYCOMMAND | (FItem.Enabled() ? MF_ENABLED : MF_GRAYED));
        } else if (what == TChange::Caption && !FItem.IsSeparator()) {
            ::ModifyMenuA(FMenu, FId, MF_BYCOMMAND | MF_STRING, FId, MenuText(FItem).c_str());
        }
    }

private:
    TMenuItem& FItem;
    HMENU FMenu;
    UINT FId;
};

// What the menu code does with a message to a form: a menu command (WM_COMMAND with an item's id), or a key
// (WM_KEYDOWN, WM_SYSKEYDOWN) that may be an item's short cut; true when it was the menu's. The first menu bar made
// sets it: a program whose forms have no menu calls none and holds none of the menu code.
bool (*MenuMessage)(TForm& form, UINT message, WPARAM wParam) = nullptr;

// A form's menu bar, made with the form's window when the form has a menu.
class TMenuBarPeer : public TPeer {
public:
    // Makes the menu and gives it to the form's window.
    TMenuBarPeer(TMainMenu& menu, HWND window);
    ~TMenuBarPeer() override {
        // The menu goes before the window: the window must not destroy it again.
        if (::IsWindow(FWindow)) {
            ::SetMenu(FWindow, nullptr);
        }
    }
    void Changed(TChange) override {}

private:
    static bool FormMessage(TForm& form, UINT message, WPARAM wParam);
    void AddItems(HMENU menu, const std::vector<TMenuItem*>& items);
    // The item with the id, chosen; false when the id is none of this menu's.
    bool Choose(UINT id);
    // The item that has the key as its short cut, chosen; false when none has it.
    bool ShortCut(WPARAM key);

    TMainMenu& FMainMenu;
    HWND FWindow;
    TMenuHandle FMenu;
    TLookup<UINT, TMenuItem*> FItems;
};

TMenuBarPeer::TMenuBarPeer(TMainMenu& menu, HWND window) : FMainMenu(menu), FWindow(window), FMenu(::CreateMenu()) {
    AddItems(FMenu.Get(), menu.Items());
    ::SetMenu(window, FMenu.Get());
    MenuMessage = FormMessage;
}

bool TMenuBarPeer::FormMessage(TForm& form, UINT message, WPARAM wParam) {
    // A menu's peer on this backend is always a menu bar (MakePeer below).
    auto* bar = form.Menu() ? static_cast<TMenuBarPeer*>(form.Menu()->Peer()) : nullptr;
    if (!bar) {
        return false;
    }
    return message == WM_COMMAND ? bar->Choose(LOWORD(wParam)) : bar->ShortCut(wParam);
}

void TMenuBarPeer::AddItems(HMENU menu, const std::vector<TMenuItem*>& items) {
    for (TMenuItem* item : items) {
        if (item->IsSeparator()) {
            ::AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
            continue;
        }
        if (!item->Items().empty()) {
            HMENU popup = ::CreatePopupMenu();
            // The popup belongs to its parent menu from here on.
            ::AppendMenuA(menu, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(popup), MenuText(*item).c_str());
            AddItems(popup, item->Items());
            continue;
        }
        UINT id = FirstMenuId + MenuIdsUsed++;
        ::AppendMenuA(menu, MF_STRING | (item->Enabled() ? MF_ENABLED : MF_GRAYED), id, MenuText(*item).c_str());
        FItems.emplace_back(id, item);
        item->SetPeer(std::make_unique<TMenuPeer>(*item, menu, id));
    }
}

bool TMenuBarPeer::Choose(UINT id) {
    TMenuItem** item = Find(FItems, id);
    if (item && (*item)->Enabled()) {
        (*item)->Click();
    }
    return item != nullptr;
}

bool TMenuBarPeer::ShortCut(WPARAM wParam) {
    TShortCut key{static_cast<int>(wParam), ::GetKeyState(VK_CONTROL) < 0, ::GetKeyState(VK_SHIFT) < 0,
                  ::GetKeyState(VK_MENU) < 0};
    TMenuItem* item = FMainMenu.FindShortCut(key);
    if (!item || !item->Reachable() || !item->Items().empty()) {
        return false;
    }
    FMainMenu.Form().Application().HandleEvent([item] { item->Click(); });
    return true;
}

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

void CreateChildren(TControl& parent, HWND parentWindow, const TControl& windowParent) {
    for (TControl* child : parent.Controls()) {
        // Every peer of this backend is one of its own (MakePeer below).
        auto peer = child->NewPeer(windowParent);
        auto& made = static_cast<TWin32Peer&>(*peer);
        child->SetPeer(std::move(peer));
        made.Create(parentWindow);
    }
}

LRESULT CALLBACK ToolkitWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    TWin32Peer* peer = PeerOf(window);
    if (!peer) {
        return ::DefWindowProcA(window, message, wParam, lParam);
    }
    LRESULT result = 0;
    bool handled = false;
    peer->Control().Form().Application().HandleEvent(
        [&] { handled = peer->HandleMessage(message, wParam, lParam, result); });
    return handled ? result : ::DefWindowProcA(window, message, wParam, lParam);
}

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

// Each kind of control has a peer class of its own.
std::unique_ptr<TPeer> MakePeer(TLabel& label, const TControl& windowParent) {
    return std::make_unique<TLabelPeer>(label, windowParent);
}
std::unique_ptr<TPeer> MakePeer(TEdit& edit, const TControl& windowParent) {
    return std::make_unique<TEditPeer>(edit, windowParent);
}
std::unique_ptr<TPeer> MakePeer(TMemo& memo, const TControl& windowParent) {
    return std::make_unique<TMemoPeer>(memo, windowParent);
}
std::unique_ptr<TPeer> MakePeer(TCheckBox& checkBox, const TControl& windowParent) {
    return std::make_unique<TCheckBoxPeer>(checkBox, windowParent);
}
std::unique_ptr<TPeer> MakePeer(TButton& button, const TControl& windowParent) {
    return std::make_unique<TButtonPeer>(button, windowParent);
}
std::unique_ptr<TPeer> MakePeer(TGroupBox& groupBox, const TControl& windowParent) {
    return std::make_unique<TGroupBoxPeer>(groupBox, windowParent);
}
std::unique_ptr<TPeer> MakePeer(TProgressBar& progressBar, const TControl& windowParent) {
    return std::make_unique<TProgressBarPeer>(progressBar, windowParent);
}
std::unique_ptr<TPeer> MakePeer(TImage& image, const TControl& windowParent) {
    return std::make_unique<TImagePeer>(image, windowParent);
}
std::unique_ptr<TPeer> MakePeer(TPageControl& pageControl, const TControl& windowParent) {
    return std::make_unique<TPageControlPeer>(pageControl, windowParent);
}
std::unique_ptr<TPeer> MakePeer(TTabSheet& tabSheet, const TControl& windowParent) {
    return std::make_unique<TTabSheetPeer>(tabSheet, windowParent);
}
std::unique_ptr<TPeer> MakePeer(TPanel& panel, const TControl& windowParent) {
    return std::make_unique<TPanelPeer>(panel, windowParent);
}
std::unique_ptr<TPeer> MakePeer(TForm& form, const TControl&) {
    return std::make_unique<TFormPeer>(form);
}
std::unique_ptr<TPeer> MakePeer(TMainMenu& menu) {
    return std::make_unique<TMenuBarPeer>(menu, HandleOf(menu.Form()));
}

HWND Win32Handle(const TControl& control) {
    return HandleOf(control);
}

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

TWin32Platform::TWin32Platform(HINSTANCE instance) {
    Instance = instance;
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES | ICC_TAB_CLASSES | ICC_PROGRESS_CLASS};
    ::InitCommonControlsEx(&controls);

    WNDCLASSEXA form{};
    form.cbSize = sizeof(form);
    form.lpfnWndProc = ToolkitWindowProc;
    form.hInstance = instance;
    form.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
    form.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    form.lpszClassName = FormClass;
    ::RegisterClassExA(&form);

    WNDCLASSEXA container = form;
    container.hbrBackground = nullptr;
    container.lpszClassName = ContainerClass;
    ::RegisterClassExA(&container);
}

} // namespace tessary
