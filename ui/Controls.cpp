#include "ui/Controls.h"

#include <algorithm>

namespace tessary {

TComponent::~TComponent() = default;

void TComponent::SetPeer(std::unique_ptr<TPeer> peer) {
    FPeer = std::move(peer);
}

void TComponent::Changed(TChange what) {
    if (FPeer) {
        FPeer->Changed(what);
    }
}

TControl::TControl(TForm& form, TControl* parent) : TComponent(&form), FParent(parent) {
    if (FParent) {
        FParent->FControls.push_back(this);
    }
}

TControl::~TControl() {
    // The peer goes first: it may still look at the control while it takes its window down.
    SetPeer(nullptr);
    if (FParent) {
        auto& siblings = FParent->FControls;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
}

void TControl::SetBounds(int left, int top, int width, int height) {
    TRect bounds{left, top, width, height};
    if (bounds == FBounds) {
        return;
    }
    FBounds = bounds;
    Changed(TChange::Bounds);
}

void TControl::SetEnabled(bool enabled) {
    Assign(FEnabled, enabled, TChange::Enabled);
}

void TControl::SetVisible(bool visible) {
    Assign(FVisible, visible, TChange::Visible);
}

bool TControl::Showing() const {
    return FVisible && (!FParent || FParent->Showing());
}

void TControl::SetColor(TColor color) {
    Assign(FColor, color, TChange::Color);
}

const TFont& TControl::Font() const {
    static const TFont defaultFont;
    if (FFont) {
        return *FFont;
    }
    return FParent ? FParent->Font() : defaultFont;
}

void TControl::SetFont(const TFont& font) {
    FFont = std::make_unique<TFont>(font);
    Changed(TChange::Font);
}

void TControl::SetCursor(TCursor cursor) {
    FCursor = cursor;
    Changed(TChange::Cursor);
}

void TControl::SetTabStop(bool tabStop) {
    Assign(FTabStop, tabStop, TChange::Style);
}

void TControl::Repaint() {
    Changed(TChange::Repaint);
}

void TControl::Click() {
    if (OnClick) {
        OnClick();
    }
}

void TControl::SetCaptionText(const std::string& caption) {
    Assign(FCaption, caption, TChange::Caption);
}

namespace {

void CollectTabStops(const TControl& parent, std::vector<TControl*>& out) {
    for (TControl* child : parent.Controls()) {
        if (child->TabStop()) {
            out.push_back(child);
        }
        CollectTabStops(*child, out);
    }
}

} // namespace

std::vector<TControl*> TContainer::TabSequence() const {
    std::vector<TControl*> out;
    CollectTabStops(*this, out);
    return out;
}

TLabel::TLabel(TContainer& parent) : TControl(parent.Form(), &parent) {}

void TLabel::SetWordWrap(bool wordWrap) {
    Assign(FWordWrap, wordWrap, TChange::Style);
}

TEdit::TEdit(TContainer& parent) : TControl(parent.Form(), &parent) {
    SetColor(clWindow);
    SetTabStop(true);
}

void TEdit::SetText(const std::string& text) {
    Assign(FText, text, TChange::Text);
}

void TEdit::KeyPress(char& key) {
    if (OnKeyPress) {
        OnKeyPress(key);
    }
}

TMemo::TMemo(TContainer& parent) : TControl(parent.Form(), &parent) {
    SetColor(clWindow);
    SetTabStop(true);
}

void TMemo::SetLines(const TStringList& lines) {
    Assign(FLines, lines, TChange::Text);
}

void TMemo::AddLine(const std::string& line) {
    FLines.Add(line);
    Changed(TChange::Text);
}

void TMemo::Clear() {
    SetLines(TStringList());
}

void TMemo::SetReadOnly(bool readOnly) {
    FReadOnly = readOnly;
    Changed(TChange::ReadOnly);
}

void TMemo::SetWordWrap(bool wordWrap) {
    Assign(FWordWrap, wordWrap, TChange::Style);
}

void TMemo::SetScrollBars(TScrollStyle scrollBars) {
    Assign(FScrollBars, scrollBars, TChange::Style);
}

void TMemo::SetBorder(bool border) {
    Assign(FBorder, border, TChange::Style);
}

TCheckBox::TCheckBox(TContainer& parent) : TControl(parent.Form(), &parent) {
    SetTabStop(true);
}

void TCheckBox::SetChecked(bool checked) {
    if (checked == FChecked) {
        return;
    }
    FChecked = checked;
    Changed(TChange::Checked);
    if (OnClick) {
        OnClick();
    }
}

void TCheckBox::Click() {
    SetChecked(!FChecked);
}

TButton::TButton(TContainer& parent) : TControl(parent.Form(), &parent) {
    SetTabStop(true);
}

void TButton::SetDefault(bool isDefault) {
    Assign(FDefault, isDefault, TChange::Style);
}

void TButton::SetCancel(bool isCancel) {
    FCancel = isCancel;
}

TPanel::TPanel(TContainer& parent) : TContainer(parent.Form(), &parent) {}

void TPanel::SetBevel(TBevel bevel) {
    FBevel = bevel;
    Changed(TChange::Repaint);
}

TGroupBox::TGroupBox(TContainer& parent) : TContainer(parent.Form(), &parent) {}

TProgressBar::TProgressBar(TContainer& parent) : TControl(parent.Form(), &parent) {}

void TProgressBar::SetRange(int min, int max) {
    FMin = min;
    FMax = max;
    FPosition = std::clamp(FPosition, FMin, std::max(FMin, FMax));
    Changed(TChange::Position);
}

void TProgressBar::SetPosition(int position) {
    position = std::clamp(position, FMin, std::max(FMin, FMax));
    if (position == FPosition) {
        return;
    }
    FPosition = position;
    Changed(TChange::Position);
}

TImage::TImage(TContainer& parent) : TControl(parent.Form(), &parent) {}

void TImage::SetPicture(const std::string& resourceName) {
    FPicture = resourceName;
    Changed(TChange::Picture);
}

void TImage::SetTransparentColor(TColor color) {
    FTransparentColor = color;
    Changed(TChange::Picture);
}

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

std::unique_ptr<TPeer> TLabel::NewPeer(const TControl& windowParent) {
    return MakePeer(*this, windowParent);
}

std::unique_ptr<TPeer> TEdit::NewPeer(const TControl& windowParent) {
    return MakePeer(*this, windowParent);
}

std::unique_ptr<TPeer> TMemo::NewPeer(const TControl& windowParent) {
    return MakePeer(*this, windowParent);
}

std::unique_ptr<TPeer> TCheckBox::NewPeer(const TControl& windowParent) {
    return MakePeer(*this, windowParent);
}

std::unique_ptr<TPeer> TButton::NewPeer(const TControl& windowParent) {
    return MakePeer(*this, windowParent);
}

std::unique_ptr<TPeer> TPanel::NewPeer(const TControl& windowParent) {
    return MakePeer(*this, windowParent);
}

std::unique_ptr<TPeer> TGroupBox::NewPeer(const TControl& windowParent) {
    return MakePeer(*this, windowParent);
}

std::unique_ptr<TPeer> TProgressBar::NewPeer(const TControl& windowParent) {
    return MakePeer(*this, windowParent);
}

std::unique_ptr<TPeer> TImage::NewPeer(const TControl& windowParent) {
    return MakePeer(*this, windowParent);
}

std::unique_ptr<TPeer> TTabSheet::NewPeer(const TControl& windowParent) {
    return MakePeer(*this, windowParent);
}

std::unique_ptr<TPeer> TPageControl::NewPeer(const TControl& windowParent) {
    return MakePeer(*this, windowParent);
}

} // namespace tessary
