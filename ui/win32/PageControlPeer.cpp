// A page control and its sheets: the sheets are shown and hidden, and their tabs filled, by the page control.
#include "ui/win32/Peer.h"

#include "ui/win32/ContainerPeer.h"

#include <commctrl.h>
#include <algorithm>
#include <memory>
#include <vector>

namespace tessary {

namespace win32 {

namespace {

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

} // namespace

} // namespace win32

std::unique_ptr<TPeer> MakePeer(TPageControl& pageControl, const TControl& windowParent) {
    return std::make_unique<win32::TPageControlPeer>(pageControl, windowParent);
}
std::unique_ptr<TPeer> MakePeer(TTabSheet& tabSheet, const TControl& windowParent) {
    return std::make_unique<win32::TTabSheetPeer>(tabSheet, windowParent);
}

} // namespace tessary
