// A page control and its sheets: a file of their own, so that only a program that makes one links them and their
// backend's peers.
#include "ui/Controls.h"

namespace tessary {

TTabSheet::TTabSheet(TPageControl& pageControl) : TContainer(pageControl.Form(), &pageControl) {
    if (!pageControl.FActivePage) {
        pageControl.FActivePage = this;
    }
}

TPageControl& TTabSheet::PageControl() const {
    return static_cast<TPageControl&>(*Parent());
}

void TTabSheet::SetTabVisible(bool tabVisible) {
    if (tabVisible == FTabVisible) {
        return;
    }
    FTabVisible = tabVisible;
    PageControl().Changed(TChange::TabVisible);
}

bool TTabSheet::Showing() const {
    return Visible() && PageControl().ActivePage() == this && PageControl().Showing();
}

TPageControl::TPageControl(TContainer& parent) : TControl(parent.Form(), &parent) {
    SetTabStop(true);
}

std::vector<TTabSheet*> TPageControl::Sheets() const {
    std::vector<TTabSheet*> sheets;
    for (TControl* child : Controls()) {
        sheets.push_back(static_cast<TTabSheet*>(child));
    }
    return sheets;
}

void TPageControl::SetActivePage(TTabSheet& sheet) {
    if (&sheet == FActivePage || sheet.Parent() != this) {
        return;
    }
    FActivePage = &sheet;
    Changed(TChange::ActivePage);
    if (sheet.OnShow) {
        sheet.OnShow();
    }
}

bool TPageControl::AnyTabVisible() const {
    for (TControl* child : Controls()) {
        if (static_cast<TTabSheet*>(child)->TabVisible()) {
            return true;
        }
    }
    return false;
}

TRect TPageControl::SheetArea() const {
    if (!AnyTabVisible()) {
        return {0, 0, Width(), Height()};
    }
    // The frame of the tab control and the strip of tabs above it, for the toolkit's 11-pixel font.
    constexpr int frame = 4;
    constexpr int tabs = 24;
    return {frame, tabs, std::max(0, Width() - 2 * frame), std::max(0, Height() - tabs - frame)};
}

std::unique_ptr<TPeer> TTabSheet::NewPeer(const TControl& windowParent) {
    return MakePeer(*this, windowParent);
}

std::unique_ptr<TPeer> TPageControl::NewPeer(const TControl& windowParent) {
    return MakePeer(*this, windowParent);
}

} // namespace tessary
