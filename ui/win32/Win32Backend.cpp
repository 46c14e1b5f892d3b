#include "ui/win32/Win32Backend.h"

#include "core/HandlesWin32.h"
#include "ui/Scaling.h"

#include <commctrl.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <tuple>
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
UINT NextChildId = FirstChildId;
UINT NextMenuId = FirstMenuId;

struct TWindowTraits {
    static HWND Invalid() { return nullptr; }
    static void Close(HWND window) {
        // The window may already be gone with its parent; and its procedure must not reach the object any more.
        if (::IsWindow(window)) {
            ::SetWindowLongPtrA(window, GWLP_USERDATA, 0);
            ::DestroyWindow(window);
        }
    }
};
template <typename T> struct TGdiTraits {
    static T Invalid() { return nullptr; }
    static void Close(T object) { ::DeleteObject(object); }
};
struct TIconTraits {
    static HICON Invalid() { return nullptr; }
    static void Close(HICON icon) { ::DestroyIcon(icon); }
};
struct TMenuTraits {
    static HMENU Invalid() { return nullptr; }
    static void Close(HMENU menu) { ::DestroyMenu(menu); }
};
struct TDcTraits {
    static HDC Invalid() { return nullptr; }
    static void Close(HDC dc) { ::DeleteDC(dc); }
};
using TWindowHandle = TUniqueHandle<HWND, TWindowTraits>;
using TFontHandle = TUniqueHandle<HFONT, TGdiTraits<HFONT>>;
using TBrushHandle = TUniqueHandle<HBRUSH, TGdiTraits<HBRUSH>>;
using TBitmapHandle = TUniqueHandle<HBITMAP, TGdiTraits<HBITMAP>>;
using TIconHandle = TUniqueHandle<HICON, TIconTraits>;
using TMenuHandle = TUniqueHandle<HMENU, TMenuTraits>;
using TDcHandle = TUniqueHandle<HDC, TDcTraits>;

// A window's device context, given back to the window.
class TWindowDc {
public:
    explicit TWindowDc(HWND window) : FWindow(window), FDc(::GetDC(window)) {}
    ~TWindowDc() {
        if (FDc) {
            ::ReleaseDC(FWindow, FDc);
        }
    }
    TWindowDc(const TWindowDc&) = delete;
    TWindowDc& operator=(const TWindowDc&) = delete;
    HDC Get() const { return FDc; }

private:
    HWND FWindow;
    HDC FDc;
};

// A GDI object selected into a device context until the end of the scope.
class TSelection {
public:
    TSelection(HDC dc, HGDIOBJ object) : FDc(dc), FOld(::SelectObject(dc, object)) {}
    ~TSelection() { ::SelectObject(FDc, FOld); }
    TSelection(const TSelection&) = delete;
    TSelection& operator=(const TSelection&) = delete;

private:
    HDC FDc;
    HGDIOBJ FOld;
};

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

// Fonts and brushes live as long as the program; there are only a few of each.
class TGdiCache {
public:
    // The font at the pixel height it has on a screen of that dpi.
    HFONT Font(const TFont& font, int dpi) {
        const int height = ScaleValue(font.Height, dpi);
        auto key = std::make_tuple(font.Name, height, font.Bold, font.Underline);
        auto found = FFonts.find(key);
        if (found != FFonts.end()) {
            return found->second.Get();
        }
        HFONT handle =
            ::CreateFontA(-height, 0, 0, 0, font.Bold ? FW_BOLD : FW_NORMAL, FALSE, font.Underline ? TRUE : FALSE,
                          FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                          DEFAULT_PITCH | FF_DONTCARE, font.Name.c_str());
        return FFonts.emplace(key, TFontHandle(handle)).first->second.Get();
    }
    HBRUSH Brush(TColor color) {
        COLORREF rgb = ToRGB(color);
        auto found = FBrushes.find(rgb);
        if (found != FBrushes.end()) {
            return found->second.Get();
        }
        return FBrushes.emplace(rgb, TBrushHandle(::CreateSolidBrush(rgb))).first->second.Get();
    }

private:
    std::map<std::tuple<std::string, int, bool, bool>, TFontHandle> FFonts;
    std::map<COLORREF, TBrushHandle> FBrushes;
};

TGdiCache& Gdi() {
    static TGdiCache cache;
    return cache;
}

class TWin32Peer;

TWin32Peer* PeerOf(HWND window) {
    return window ? reinterpret_cast<TWin32Peer*>(::GetWindowLongPtrA(window, GWLP_USERDATA)) : nullptr;
}

// The window of a control, and the control whose window is its parent window: controls inside a group box are
// children of the group box's own parent window, the sheets of a page control children of the page control's.
class TWin32Peer : public TPeer {
public:
    TWin32Peer(TControl& control, HWND window, const TControl& windowParent)
        : FControl(control), FWindow(window), FWindowParent(windowParent) {
        if (window) {
            ::SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        }
    }

    HWND Handle() const { return FWindow.Get(); }
    TControl& Control() const { return FControl; }
    const TControl& WindowParent() const { return FWindowParent; }

    void Changed(TChange what) override;
    // Messages to the toolkit's own window classes; false sends them on to DefWindowProc.
    virtual bool HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    // A notification that the control sent to its parent.
    void Command(WORD code);
    // Colours of a child control; null leaves them to the system.
    HBRUSH ChildColors(HDC dc);
    void DrawImage(const DRAWITEMSTRUCT& item);
    void LoadPicture();
    // Puts the window where the layout places it at the form's dpi, with the font of that dpi.
    void Place();
    // A memo whose scroll bar shows only while its text does not fit shows or hides it now.
    void FitScrollBar();
    // Makes the window again for a change of style that a window cannot take once made.
    void Recreate();

protected:
    TControl& FControl;
    TWindowHandle FWindow;
    const TControl& FWindowParent;
    bool FUpdating = false; // the control is taking a change from its window; no echo back
    TBitmapHandle FBitmap;
};

HWND HandleOf(const TControl& control) {
    auto* peer = dynamic_cast<TWin32Peer*>(control.Peer());
    return peer ? peer->Handle() : nullptr;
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

// The dpi of the control's form window; the layout's own before the window is made.
int DpiOf(const TControl& control);
// Sizes and places a form's window after its bounds changed.
void PlaceFormWindow(TWin32Peer& formPeer);

// Where the control's window lies in its parent window, at the dpi. A sheet fills the display area of its tab
// control, which the control itself knows: its tab strip and frame are not drawn in proportion to the dpi everywhere.
RECT PlaceOf(const TControl& control, const TControl& windowParent, int dpi) {
    if (auto* sheet = dynamic_cast<const TTabSheet*>(&control)) {
        if (HWND tabs = HandleOf(sheet->PageControl())) {
            RECT area = PlaceOf(sheet->PageControl(), windowParent, dpi);
            ::SendMessageA(tabs, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
            return area;
        }
    }
    TRect r = ScaledRect(control, windowParent, dpi);
    if (auto* label = dynamic_cast<const TLabel*>(&control); label && !label->WordWrap()) {
        // Text does not grow in proportion to the dpi: a one-line caption may need more than its scaled box, and
        // takes it from the free room beside it rather than being cut off.
        TWindowDc screen(nullptr);
        TSelection font(screen.Get(), Gdi().Font(label->Font(), dpi));
        SIZE text{};
        const std::string& caption = label->Caption();
        ::GetTextExtentPoint32A(screen.Get(), caption.c_str(), static_cast<int>(caption.size()), &text);
        if (text.cx > r.Width) {
            r.Width = std::min<int>(text.cx, LabelRoom(control, dpi));
        }
    }
    return {r.Left, r.Top, r.Left + r.Width, r.Top + r.Height};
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

void FillTabs(TPageControl& pages, HWND tabs) {
    if (!tabs) {
        return;
    }
    ::SendMessageA(tabs, TCM_DELETEALLITEMS, 0, 0);
    int index = 0;
    int selected = -1;
    for (TTabSheet* sheet : TabbedSheets(pages)) {
        TCITEMA item{};
        item.mask = TCIF_TEXT;
        std::string caption = sheet->Caption();
        item.pszText = caption.data();
        ::SendMessageA(tabs, TCM_INSERTITEMA, index, reinterpret_cast<LPARAM>(&item));
        if (sheet == pages.ActivePage()) {
            selected = index;
        }
        ++index;
    }
    ::SendMessageA(tabs, TCM_SETCURSEL, selected, 0);
}

HWND DefaultButtonWithin(TControl& parent) {
    for (TControl* child : parent.Controls()) {
        if (auto* button = dynamic_cast<TButton*>(child); button && button->Default() && button->Enabled()) {
            return HandleOf(*button);
        }
        if (HWND found = DefaultButtonWithin(*child)) {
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
    HWND target = DefaultButtonWithin(*pages.ActivePage());
    if (!target) {
        target = ::GetNextDlgTabItem(::GetAncestor(focus, GA_ROOT), nullptr, FALSE);
    }
    if (target) {
        ::SetFocus(target);
    }
}

void ShowActiveSheet(TPageControl& pages) {
    for (TTabSheet* sheet : pages.Sheets()) {
        HWND window = HandleOf(*sheet);
        if (window) {
            bool show = sheet->Visible() && sheet == pages.ActivePage();
            ::ShowWindow(window, show ? SW_SHOW : SW_HIDE);
        }
    }
    KeepFocusOnActivePage(pages);
}

void TWin32Peer::Changed(TChange what) {
    HWND window = FWindow.Get();
    if (FUpdating) {
        return;
    }
    if (!window) {
        if (auto* pages = dynamic_cast<TPageControl*>(&FControl); pages && what == TChange::ActivePage) {
            ShowActiveSheet(*pages);
        }
        return;
    }
    switch (what) {
    case TChange::Bounds:
        if (dynamic_cast<TForm*>(&FControl)) {
            PlaceFormWindow(*this);
        }
        Place();
        break;
    case TChange::Caption:
        if (auto* sheet = dynamic_cast<TTabSheet*>(&FControl)) {
            FillTabs(sheet->PageControl(), HandleOf(sheet->PageControl()));
        } else if (auto* button = dynamic_cast<TButton*>(&FControl)) {
            ::SendMessageA(window, BM_SETSTYLE, button->Default() ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
            ::SetWindowTextA(window, button->Caption().c_str());
        } else if (auto* label = dynamic_cast<TLabel*>(&FControl)) {
            ::SetWindowTextA(window, label->Caption().c_str());
            Place();
        } else if (auto* check = dynamic_cast<TCheckBox*>(&FControl)) {
            ::SetWindowTextA(window, check->Caption().c_str());
        } else if (auto* group = dynamic_cast<TGroupBox*>(&FControl)) {
            ::SetWindowTextA(window, group->Caption().c_str());
        } else if (auto* form = dynamic_cast<TForm*>(&FControl)) {
            ::SetWindowTextA(window, form->Caption().c_str());
        }
        break;
    case TChange::Text:
        FUpdating = true;
        if (auto* edit = dynamic_cast<TEdit*>(&FControl)) {
            ::SetWindowTextA(window, edit->Text().c_str());
        } else if (auto* memo = dynamic_cast<TMemo*>(&FControl)) {
            ::SetWindowTextA(window, MemoText(memo->Lines()).c_str());
            if (memo->ScrollBars() == TScrollStyle::Vertical || memo->ScrollBars() == TScrollStyle::Both) {
                // A log shows its newest line.
                int length = ::GetWindowTextLengthA(window);
                ::SendMessageA(window, EM_SETSEL, length, length);
                ::SendMessageA(window, EM_SCROLLCARET, 0, 0);
            }
            FitScrollBar();
        }
        FUpdating = false;
        break;
    case TChange::Enabled:
        ::EnableWindow(window, FControl.Enabled() ? TRUE : FALSE);
        break;
    case TChange::Visible:
        if (auto* sheet = dynamic_cast<TTabSheet*>(&FControl)) {
            ShowActiveSheet(sheet->PageControl());
        } else if (!dynamic_cast<TForm*>(&FControl)) {
            ::ShowWindow(window, FControl.Visible() ? SW_SHOW : SW_HIDE);
        }
        break;
    case TChange::Checked:
        if (auto* check = dynamic_cast<TCheckBox*>(&FControl)) {
            ::SendMessageA(window, BM_SETCHECK, check->Checked() ? BST_CHECKED : BST_UNCHECKED, 0);
        }
        break;
    case TChange::Font:
        ::SendMessageA(window, WM_SETFONT, reinterpret_cast<WPARAM>(Gdi().Font(FControl.Font(), DpiOf(FControl))),
                       TRUE);
        FitScrollBar();
        break;
    case TChange::Color:
    case TChange::Cursor:
        ::InvalidateRect(window, nullptr, TRUE);
        break;
    case TChange::ReadOnly:
        if (auto* memo = dynamic_cast<TMemo*>(&FControl)) {
            ::SendMessageA(window, EM_SETREADONLY, memo->ReadOnly() ? TRUE : FALSE, 0);
        }
        break;
    case TChange::ActivePage:
        if (auto* pages = dynamic_cast<TPageControl*>(&FControl)) {
            auto sheets = TabbedSheets(*pages);
            int index = -1;
            for (std::size_t i = 0; i < sheets.size(); ++i) {
                if (sheets[i] == pages->ActivePage()) {
                    index = static_cast<int>(i);
                }
            }
            ::SendMessageA(window, TCM_SETCURSEL, index, 0);
            ShowActiveSheet(*pages);
        }
        break;
    case TChange::TabVisible:
        if (auto* pages = dynamic_cast<TPageControl*>(&FControl)) {
            FillTabs(*pages, window);
        }
        break;
    case TChange::Position:
        if (auto* bar = dynamic_cast<TProgressBar*>(&FControl)) {
            ::SendMessageA(window, PBM_SETRANGE32, bar->Min(), bar->Max());
            ::SendMessageA(window, PBM_SETPOS, bar->Position(), 0);
        }
        break;
    case TChange::Picture:
        LoadPicture();
        ::InvalidateRect(window, nullptr, TRUE);
        break;
    case TChange::Repaint:
        ::InvalidateRect(window, nullptr, TRUE);
        ::UpdateWindow(window);
        break;
    case TChange::Style:
        if (dynamic_cast<TMemo*>(&FControl)) {
            Recreate();
        }
        break;
    case TChange::Timer:
        break;
    }
}

namespace {

// A bitmap stored compressed among the resources, of the type ZBITMAP: the size of the .bmp file (4 bytes, least
// significant first), then the file as one zlib stream. Empty when there is none or it is damaged.
TBitmapHandle LoadCompressedBitmap(const char* name) {
    HRSRC found = ::FindResourceA(Instance, name, "ZBITMAP");
    HGLOBAL loaded = found ? ::LoadResource(Instance, found) : nullptr;
    const auto* data = loaded ? static_cast<const unsigned char*>(::LockResource(loaded)) : nullptr;
    const DWORD length = found ? ::SizeofResource(Instance, found) : 0;
    if (!data || length < 4)
        return {};
    const uLongf size = data[0] | data[1] << 8 | data[2] << 16 | static_cast<uLongf>(data[3]) << 24;
    constexpr uLongf HeaderSize = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
    if (size < HeaderSize || size > 64u << 20)
        return {};
    std::vector<unsigned char> file(size);
    uLongf inflated = size;
    if (::uncompress(file.data(), &inflated, data + 4, length - 4) != Z_OK || inflated != size)
        return {};
    BITMAPFILEHEADER header;
    std::memcpy(&header, file.data(), sizeof header);
    if (header.bfType != 0x4D42 || header.bfOffBits < HeaderSize || header.bfOffBits > size)
        return {};
    void* bits = nullptr;
    TBitmapHandle bitmap(::CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(file.data() + sizeof header),
                                            DIB_RGB_COLORS, &bits, nullptr, 0));
    DIBSECTION section{};
    if (!bitmap || ::GetObjectA(bitmap.Get(), sizeof section, &section) != sizeof section)
        return {};
    const uLongf pixels = static_cast<uLongf>(section.dsBm.bmWidthBytes) * static_cast<uLongf>(section.dsBm.bmHeight);
    if (pixels > size - header.bfOffBits)
        return {};
    std::memcpy(bits, file.data() + header.bfOffBits, pixels);
    return bitmap;
}

} // namespace
void TWin32Peer::Place() {
    HWND window = FWindow.Get();
    if (window && !dynamic_cast<TForm*>(&FControl)) {
        const int dpi = DpiOf(FControl);
        RECT r = PlaceOf(FControl, FWindowParent, dpi);
        ::SetWindowPos(window, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                       SWP_NOZORDER | SWP_NOACTIVATE);
        ::SendMessageA(window, WM_SETFONT, reinterpret_cast<WPARAM>(Gdi().Font(FControl.Font(), dpi)), TRUE);
        FitScrollBar();
        if (dynamic_cast<TImage*>(&FControl)) {
            ::InvalidateRect(window, nullptr, TRUE);
        }
    }
    // Children of a group box or page control lie in the same parent window: they move with it. Those of other
    // containers keep their places in their own windows, but their sizes and fonts follow the dpi too.
    for (TControl* child : FControl.Controls()) {
        if (auto* peer = dynamic_cast<TWin32Peer*>(child->Peer())) {
            peer->Place();
        }
    }
}

void TWin32Peer::FitScrollBar() {
    HWND window = FWindow.Get();
    auto* memo = dynamic_cast<TMemo*>(&FControl);
    if (!window || !memo || memo->ScrollBars() != TScrollStyle::AutoVertical) {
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

void TWin32Peer::LoadPicture() {
    FBitmap.Close();
    if (auto* image = dynamic_cast<TImage*>(&FControl); image && !image->Picture().empty()) {
        const char* name = image->Picture().c_str();
        FBitmap = LoadCompressedBitmap(name);
        if (!FBitmap)
            FBitmap = TBitmapHandle(
                static_cast<HBITMAP>(::LoadImageA(Instance, name, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
    }
}

void TWin32Peer::DrawImage(const DRAWITEMSTRUCT& item) {
    const TControl* parent = FControl.Parent();
    ::FillRect(item.hDC, &item.rcItem, Gdi().Brush(parent ? parent->Color() : clBtnFace));
    auto* image = dynamic_cast<TImage*>(&FControl);
    if (!image || !FBitmap) {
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
    if (image->TransparentColor() != clNone) {
        flat = TDcHandle(::CreateCompatibleDC(item.hDC));
        flatBitmap = TBitmapHandle(::CreateCompatibleBitmap(item.hDC, width, height));
        flatSelection = std::make_unique<TSelection>(flat.Get(), flatBitmap.Get());
        RECT all{0, 0, width, height};
        ::FillRect(flat.Get(), &all, Gdi().Brush(parent ? parent->Color() : clBtnFace));
        ::GdiTransparentBlt(flat.Get(), 0, 0, width, height, memory.Get(), 0, 0, width, height,
                            ToRGB(image->TransparentColor()));
        source = flat.Get();
    }
    const int dpi = DpiOf(FControl);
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

void TWin32Peer::Command(WORD code) {
    if (auto* edit = dynamic_cast<TEdit*>(&FControl)) {
        if (code == EN_CHANGE && !FUpdating) {
            FUpdating = true;
            edit->SetText(WindowText(FWindow.Get()));
            FUpdating = false;
        }
    } else if (auto* memo = dynamic_cast<TMemo*>(&FControl)) {
        if (code == EN_CHANGE && !FUpdating) {
            TStringList lines;
            lines.SetText(WindowText(FWindow.Get()));
            FUpdating = true;
            memo->SetLines(lines);
            FUpdating = false;
            FitScrollBar();
        }
    } else if (dynamic_cast<TCheckBox*>(&FControl) || dynamic_cast<TButton*>(&FControl)) {
        if (code == BN_CLICKED && FControl.Enabled()) {
            FControl.Click();
        }
    } else if (dynamic_cast<TLabel*>(&FControl)) {
        if (code == STN_CLICKED) {
            FControl.Click();
        }
    }
}

HBRUSH TWin32Peer::ChildColors(HDC dc) {
    TControl& c = FControl;
    if (dynamic_cast<TEdit*>(&c) || dynamic_cast<TMemo*>(&c)) {
        if (!c.Enabled()) {
            return nullptr;
        }
        ::SetTextColor(dc, ToRGB(c.Font().Color));
        ::SetBkColor(dc, ToRGB(c.Color()));
        return Gdi().Brush(c.Color());
    }
    if (dynamic_cast<TLabel*>(&c) || dynamic_cast<TCheckBox*>(&c) || dynamic_cast<TGroupBox*>(&c)) {
        if (c.Enabled()) {
            ::SetTextColor(dc, ToRGB(c.Font().Color));
        }
        ::SetBkMode(dc, TRANSPARENT);
        // A group box's children lie in its parent's window; their background is the group box's.
        TColor back = c.Parent() ? c.Parent()->Color() : clBtnFace;
        ::SetBkColor(dc, ToRGB(back));
        return Gdi().Brush(back);
    }
    return nullptr;
}

class TFormPeer;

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

class TFormPeer : public TWin32Peer {
public:
    TFormPeer(TForm& form, HWND window) : TWin32Peer(form, window, form), Dpi(WindowDpi(window)) {}
    ~TFormPeer() override {
        // The menu goes with its owner below, not with the window.
        ::SetMenu(FWindow.Get(), nullptr);
    }

    bool HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
    // Sizes the window for its client size at its dpi; where centre is asked for, centred as its position says.
    void PlaceWindow(bool centre);

    // What the layout is scaled to: the dpi of the monitor the window is on.
    int Dpi;
    std::map<UINT, TMenuItem*> MenuItems;
    std::map<UINT_PTR, TTimer*> Timers;
    TMenuHandle Menu;
    TIconHandle BigIcon;
    TIconHandle SmallIcon;
};

TForm& FormOf(TControl& control) {
    return control.Form();
}

int DpiOf(const TControl& control) {
    auto* form = dynamic_cast<TFormPeer*>(control.Form().Peer());
    return form ? form->Dpi : DesignDpi;
}

DWORD FormStyle(const TForm& form) {
    bool dialog = form.BorderStyle() == TBorderStyle::Dialog;
    return WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN | (dialog ? WS_POPUP | DS_MODALFRAME : WS_MINIMIZEBOX);
}

DWORD FormExStyle(const TForm& form) {
    return WS_EX_CONTROLPARENT | (form.BorderStyle() == TBorderStyle::Dialog ? WS_EX_DLGMODALFRAME : 0);
}

void TFormPeer::PlaceWindow(bool centre) {
    TForm& form = static_cast<TForm&>(FControl);
    const TRect client = ScaleRect({0, 0, form.Width(), form.Height()}, Dpi);
    RECT r{0, 0, client.Width, client.Height};
    AdjustForDpi(r, FormStyle(form), form.Menu() && !form.Menu()->Items().empty(), FormExStyle(form), Dpi);
    const int width = r.right - r.left;
    const int height = r.bottom - r.top;
    // The position is a place on the screen, in its own pixels: not scaled.
    int left = form.Left();
    int top = form.Top();
    HWND owner = form.Owner() ? HandleOf(*form.Owner()) : nullptr;
    if (centre && form.Position() == TFormPosition::OwnerFormCenter && owner) {
        RECT o;
        ::GetWindowRect(owner, &o);
        left = o.left + (o.right - o.left - width) / 2;
        top = o.top + (o.bottom - o.top - height) / 2;
    }
    if (centre && form.Position() == TFormPosition::ScreenCenter) {
        RECT area{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
        ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
        left = area.left + (area.right - area.left - width) / 2;
        top = area.top + (area.bottom - area.top - height) / 2;
    }
    ::SetWindowPos(FWindow.Get(), nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void PlaceFormWindow(TWin32Peer& formPeer) {
    static_cast<TFormPeer&>(formPeer).PlaceWindow(false);
}

bool TWin32Peer::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    HWND window = FWindow.Get();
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
            FormOf(FControl).PressEnter();
            return true;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            FormOf(FControl).PressEscape();
            return true;
        }
        return false;
    case WM_NOTIFY: {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        TWin32Peer* child = PeerOf(header->hwndFrom);
        if (child && header->code == TCN_SELCHANGE) {
            if (auto* pages = dynamic_cast<TPageControl*>(&child->Control())) {
                int index = static_cast<int>(::SendMessageA(header->hwndFrom, TCM_GETCURSEL, 0, 0));
                auto sheets = TabbedSheets(*pages);
                if (index >= 0 && index < static_cast<int>(sheets.size())) {
                    pages->SetActivePage(*sheets[static_cast<std::size_t>(index)]);
                }
            }
            return true;
        }
        return false;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN:
        if (TWin32Peer* child = PeerOf(reinterpret_cast<HWND>(lParam))) {
            if (HBRUSH brush = child->ChildColors(reinterpret_cast<HDC>(wParam))) {
                result = reinterpret_cast<LRESULT>(brush);
                return true;
            }
        }
        return false;
    case WM_DRAWITEM:
        if (TWin32Peer* child = PeerOf(reinterpret_cast<DRAWITEMSTRUCT*>(lParam)->hwndItem)) {
            child->DrawImage(*reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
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
        ::GetClientRect(window, &r);
        ::FillRect(reinterpret_cast<HDC>(wParam), &r, Gdi().Brush(FControl.Color()));
        if (auto* panel = dynamic_cast<TPanel*>(&FControl); panel && panel->Bevel() != TBevel::None) {
            ::DrawEdge(reinterpret_cast<HDC>(wParam), &r,
                       panel->Bevel() == TBevel::Lowered ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
        }
        result = 1;
        return true;
    }
    case WM_CLOSE:
        // A multi-line edit passes Esc to its parent as WM_CLOSE; a page or panel must not go away.
        FormOf(FControl).PressEscape();
        return true;
    default:
        return false;
    }
}

bool TFormPeer::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    TForm& form = static_cast<TForm&>(FControl);
    switch (message) {
    case WM_COMMAND:
        if (lParam == 0 && HIWORD(wParam) == 0) {
            auto found = MenuItems.find(LOWORD(wParam));
            if (found != MenuItems.end()) {
                if (found->second->Enabled()) {
                    found->second->Click();
                }
                return true;
            }
        }
        return TWin32Peer::HandleMessage(message, wParam, lParam, result);
    case WM_TIMER: {
        auto found = Timers.find(static_cast<UINT_PTR>(wParam));
        if (found != Timers.end() && found->second->Enabled()) {
            found->second->Fire();
        }
        return true;
    }
    case WM_CLOSE:
        form.Close();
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
        return TWin32Peer::HandleMessage(message, wParam, lParam, result);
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

// Typed characters pass the edit's key filter before the edit sees them.
LRESULT CALLBACK EditSubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
    if (message == WM_CHAR) {
        if (TWin32Peer* peer = PeerOf(window)) {
            if (auto* edit = dynamic_cast<TEdit*>(&peer->Control())) {
                char key = static_cast<char>(wParam);
                edit->Form().Application().HandleEvent([&] { edit->KeyPress(key); });
                if (key == '\0') {
                    return 0;
                }
                wParam = static_cast<unsigned char>(key);
            }
        }
    }
    return ::DefSubclassProc(window, message, wParam, lParam);
}

struct TChildSpec {
    const char* ClassName = nullptr;
    DWORD Style = 0;
    DWORD ExStyle = 0;
    std::string Text;
};

TChildSpec SpecOf(TControl& control) {
    TChildSpec spec;
    DWORD tab = control.TabStop() ? WS_TABSTOP : 0;
    if (auto* label = dynamic_cast<TLabel*>(&control)) {
        spec = {"STATIC", DWORD(SS_NOTIFY | SS_NOPREFIX | (label->WordWrap() ? SS_LEFT : SS_LEFTNOWORDWRAP)), 0,
                label->Caption()};
    } else if (auto* edit = dynamic_cast<TEdit*>(&control)) {
        spec = {"EDIT", ES_AUTOHSCROLL | tab, WS_EX_CLIENTEDGE, edit->Text()};
    } else if (auto* memo = dynamic_cast<TMemo*>(&control)) {
        DWORD style = ES_MULTILINE | ES_AUTOVSCROLL | tab;
        style |= memo->WordWrap() ? 0 : ES_AUTOHSCROLL;
        style |= memo->ReadOnly() ? ES_READONLY : ES_WANTRETURN;
        TScrollStyle bars = memo->ScrollBars();
        // A bar that shows only when needed is made with the window, so that the edit keeps its range and thumb up
        // to date; FitScrollBar hides it while the text fits.
        bool vertical =
            bars == TScrollStyle::Vertical || bars == TScrollStyle::Both || bars == TScrollStyle::AutoVertical;
        style |= vertical ? WS_VSCROLL : 0;
        style |= (bars == TScrollStyle::Horizontal || bars == TScrollStyle::Both) ? WS_HSCROLL : 0;
        spec = {"EDIT", style, memo->Border() ? DWORD(WS_EX_CLIENTEDGE) : DWORD(0), MemoText(memo->Lines())};
    } else if (auto* check = dynamic_cast<TCheckBox*>(&control)) {
        spec = {"BUTTON", BS_CHECKBOX | tab, 0, check->Caption()};
    } else if (auto* button = dynamic_cast<TButton*>(&control)) {
        spec = {"BUTTON", DWORD(button->Default() ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) | tab, 0, button->Caption()};
    } else if (auto* group = dynamic_cast<TGroupBox*>(&control)) {
        spec = {"BUTTON", BS_GROUPBOX, 0, group->Caption()};
    } else if (dynamic_cast<TProgressBar*>(&control)) {
        spec = {PROGRESS_CLASSA, 0, 0, ""};
    } else if (dynamic_cast<TImage*>(&control)) {
        spec = {"STATIC", SS_OWNERDRAW, 0, ""};
    } else if (dynamic_cast<TPageControl*>(&control)) {
        spec = {WC_TABCONTROLA, WS_CLIPSIBLINGS | tab, 0, ""};
    } else if (dynamic_cast<TTabSheet*>(&control)) {
        // Sheets: windows of our own that hold controls, kept clear of the tab strip beneath them.
        spec = {ContainerClass, WS_CLIPSIBLINGS, WS_EX_CONTROLPARENT, ""};
    } else {
        // Panels often lie inside a group box, which is their sibling: they must not clip themselves away from it.
        spec = {ContainerClass, 0, WS_EX_CONTROLPARENT, ""};
    }
    return spec;
}

// The control's window, made where the layout places it at the form's dpi, with its font and state.
HWND MakeControlWindow(TControl& control, HWND parentWindow, const TControl& windowParent, UINT id) {
    TChildSpec spec = SpecOf(control);
    const int dpi = DpiOf(control);
    RECT r = PlaceOf(control, windowParent, dpi);
    bool visible = control.Visible();
    if (auto* sheet = dynamic_cast<TTabSheet*>(&control)) {
        visible = visible && sheet->PageControl().ActivePage() == sheet;
    }
    DWORD style = WS_CHILD | spec.Style | (visible ? WS_VISIBLE : 0) | (control.Enabled() ? 0 : WS_DISABLED);
    HWND window = ::CreateWindowExA(spec.ExStyle, spec.ClassName, spec.Text.c_str(), style, r.left, r.top,
                                    r.right - r.left, r.bottom - r.top, parentWindow,
                                    reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), Instance, nullptr);
    ::SendMessageA(window, WM_SETFONT, reinterpret_cast<WPARAM>(Gdi().Font(control.Font(), dpi)), FALSE);
    if (auto* check = dynamic_cast<TCheckBox*>(&control)) {
        ::SendMessageA(window, BM_SETCHECK, check->Checked() ? BST_CHECKED : BST_UNCHECKED, 0);
    } else if (dynamic_cast<TEdit*>(&control)) {
        ::SetWindowSubclass(window, EditSubclassProc, 1, 0);
    } else if (auto* bar = dynamic_cast<TProgressBar*>(&control)) {
        ::SendMessageA(window, PBM_SETRANGE32, bar->Min(), bar->Max());
        ::SendMessageA(window, PBM_SETPOS, bar->Position(), 0);
    }
    return window;
}

void TWin32Peer::Recreate() {
    HWND old = FWindow.Get();
    if (!old) {
        return;
    }
    const bool focused = ::GetFocus() == old;
    HWND fresh = MakeControlWindow(FControl, ::GetParent(old), FWindowParent, static_cast<UINT>(::GetDlgCtrlID(old)));
    // The new window takes the old one's place in the Tab order, just after it, before the old one goes.
    ::SetWindowPos(fresh, old, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    FWindow = TWindowHandle(fresh);
    ::SetWindowLongPtrA(fresh, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    FitScrollBar();
    if (focused) {
        ::SetFocus(fresh);
    }
}

void CreateChildren(TControl& parent, HWND parentWindow, const TControl& windowParent);

void CreateChild(TControl& control, HWND parentWindow, const TControl& windowParent) {
    auto* pages = dynamic_cast<TPageControl*>(&control);
    if (pages && !pages->AnyTabVisible()) {
        // Without tabs only the sheets show.
        control.SetPeer(std::make_unique<TWin32Peer>(control, nullptr, windowParent));
        CreateChildren(control, parentWindow, windowParent);
        ShowActiveSheet(*pages);
        return;
    }
    HWND window = MakeControlWindow(control, parentWindow, windowParent, NextChildId++);
    control.SetPeer(std::make_unique<TWin32Peer>(control, window, windowParent));
    auto* peer = static_cast<TWin32Peer*>(control.Peer());
    if (dynamic_cast<TImage*>(&control)) {
        peer->LoadPicture();
    }
    peer->FitScrollBar();

    if (pages) {
        FillTabs(*pages, window);
        CreateChildren(control, parentWindow, windowParent);
        // The tab strip lies beneath its sheets.
        ::SetWindowPos(window, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    } else if (dynamic_cast<TGroupBox*>(&control)) {
        CreateChildren(control, parentWindow, windowParent);
    } else if (dynamic_cast<TContainer*>(&control)) {
        CreateChildren(control, window, control);
    }
}

void CreateChildren(TControl& parent, HWND parentWindow, const TControl& windowParent) {
    for (TControl* child : parent.Controls()) {
        CreateChild(*child, parentWindow, windowParent);
    }
}

void AddMenuItems(TFormPeer& peer, HMENU menu, const std::vector<TMenuItem*>& items, bool bar) {
    for (TMenuItem* item : items) {
        if (item->IsSeparator()) {
            ::AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
            continue;
        }
        if (!item->Items().empty()) {
            HMENU popup = ::CreatePopupMenu();
            // The popup belongs to its parent menu from here on.
            ::AppendMenuA(menu, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(popup), MenuText(*item).c_str());
            AddMenuItems(peer, popup, item->Items(), false);
            continue;
        }
        UINT id = NextMenuId++;
        ::AppendMenuA(menu, MF_STRING | (item->Enabled() ? MF_ENABLED : MF_GRAYED), id, MenuText(*item).c_str());
        peer.MenuItems[id] = item;
        item->SetPeer(std::make_unique<TMenuPeer>(*item, menu, id));
    }
    (void)bar;
}

HWND OwnerWindow(const TForm* form) {
    return form ? HandleOf(*form) : nullptr;
}

// A key pressed in a form that a menu item of the form has as its short cut chooses that item.
bool DispatchShortCut(const MSG& message, HWND root) {
    if (message.message != WM_KEYDOWN && message.message != WM_SYSKEYDOWN) {
        return false;
    }
    TWin32Peer* peer = PeerOf(root);
    auto* form = peer ? dynamic_cast<TForm*>(&peer->Control()) : nullptr;
    if (!form || !form->Menu() || !::IsWindowEnabled(root)) {
        return false;
    }
    TShortCut key{static_cast<int>(message.wParam), ::GetKeyState(VK_CONTROL) < 0, ::GetKeyState(VK_SHIFT) < 0,
                  ::GetKeyState(VK_MENU) < 0};
    TMenuItem* item = form->Menu()->FindShortCut(key);
    if (!item || !item->Reachable() || !item->Items().empty()) {
        return false;
    }
    form->Application().HandleEvent([item] { item->Click(); });
    return true;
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

HWND Win32Handle(const TControl& control) {
    return HandleOf(control);
}

void TWin32Windows::CreateWindows(TForm& form) {
    HWND owner = OwnerWindow(form.Owner());
    // Made at the layout's size first: its dpi, and so its real size, is known once it exists.
    HWND window = ::CreateWindowExA(FormExStyle(form), FormClass, form.Caption().c_str(), FormStyle(form), form.Left(),
                                    form.Top(), form.Width(), form.Height(), owner, nullptr, Instance, nullptr);
    form.SetPeer(std::make_unique<TFormPeer>(form, window));
    auto* peer = static_cast<TFormPeer*>(form.Peer());
    ::SendMessageA(window, WM_SETFONT, reinterpret_cast<WPARAM>(Gdi().Font(form.Font(), peer->Dpi)), FALSE);

    if (!form.Icon().empty()) {
        peer->BigIcon = TIconHandle(
            static_cast<HICON>(::LoadImageA(Instance, form.Icon().c_str(), IMAGE_ICON, ::GetSystemMetrics(SM_CXICON),
                                            ::GetSystemMetrics(SM_CYICON), 0)));
        peer->SmallIcon = TIconHandle(
            static_cast<HICON>(::LoadImageA(Instance, form.Icon().c_str(), IMAGE_ICON, ::GetSystemMetrics(SM_CXSMICON),
                                            ::GetSystemMetrics(SM_CYSMICON), 0)));
        ::SendMessageA(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(peer->BigIcon.Get()));
        ::SendMessageA(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(peer->SmallIcon.Get()));
    }
    if (form.Menu() && !form.Menu()->Items().empty()) {
        peer->Menu = TMenuHandle(::CreateMenu());
        AddMenuItems(*peer, peer->Menu.Get(), form.Menu()->Items(), true);
        ::SetMenu(window, peer->Menu.Get());
    }
    peer->PlaceWindow(true);
    CreateChildren(form, window, form);
    UINT_PTR timerId = 1;
    for (TTimer* timer : form.Timers()) {
        peer->Timers[timerId] = timer;
        timer->SetPeer(std::make_unique<TTimerPeer>(*timer, window, timerId));
        ++timerId;
    }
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
