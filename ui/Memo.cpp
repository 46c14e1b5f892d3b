// A multi-line edit: a file of its own, so that only a program that makes one links it and its backend's peer.
#include "ui/Controls.h"

namespace tessary {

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

std::unique_ptr<TPeer> TMemo::NewPeer(const TControl& windowParent) {
    return MakePeer(*this, windowParent);
}

} // namespace tessary
