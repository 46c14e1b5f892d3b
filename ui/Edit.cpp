// A one-line edit: a file of its own, so that only a program that makes one links it and its backend's peer.
#include "ui/Controls.h"

namespace tessary {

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

std::unique_ptr<TPeer> TEdit::NewPeer(const TControl& windowParent) {
    return MakePeer(*this, windowParent);
}

} // namespace tessary
