/*
 * Keeps the state common to controls and ties each control to its parent. Setters store the value
 * first and then report the kind of change through Changed, so a peer that looks back finds the
 * new state. Without a peer the state changes just the same. Font, visibility and tab order come
 * from walking the parent links or child lists.
 */
#include "ui/Controls.h"

#include <algorithm>

namespace tessary {

TComponent::~TComponent() = default;

void TComponent::SetPeer(std::unique_ptr<TPeer> peer) {
    // The new pointer is stored before the old peer is destroyed, so Peer() no longer returns the
    // old one while its destructor runs.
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
    // The parent's list is edited here, so a child must be destroyed before its parent.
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

// The reference may belong to an ancestor and lasts only until that control's next SetFont, which
// replaces the font object.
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
        // Children follow their parent directly: a tab-stop panel holding one edit gives panel,
        // edit, then the panel's next sibling. Hidden and disabled controls are listed too.
        CollectTabStops(*child, out);
    }
}

} // namespace

std::vector<TControl*> TContainer::TabSequence() const {
    std::vector<TControl*> out;
    CollectTabStops(*this, out);
    return out;
}

} // namespace tessary
