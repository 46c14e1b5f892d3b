#include "ui/win32/Peer.h"

#include <commctrl.h>

#include <algorithm>
#include <memory>

namespace tessary {

namespace win32 {

namespace {

std::string MemoText(const TStringList& lines) {
    // The edit control shows a final line break as an empty last line; the lines hold none.
    std::string text = lines.Text();
    if (text.size() >= 2) {
        text.resize(text.size() - 2);
    }
    return text;
}

// Tab moves on from a memo as from any other control: a multi-line edit asks the dialog manager for every key, Tab
// too, and would keep the focus for good.
LRESULT CALLBACK MemoSubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
    LRESULT result = ::DefSubclassProc(window, message, wParam, lParam);
    if (message == WM_GETDLGCODE && wParam == VK_TAB) {
        result &= ~(DLGC_WANTTAB | DLGC_WANTALLKEYS);
    }
    return result;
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
    void Made() override {
        ::SetWindowSubclass(FWindow.Get(), MemoSubclassProc, 1, 0);
        FitScrollBar();
    }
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

} // namespace

} // namespace win32

std::unique_ptr<TPeer> MakePeer(TMemo& memo, const TControl& windowParent) {
    return std::make_unique<win32::TMemoPeer>(memo, windowParent);
}

} // namespace tessary
