// A label: a file of its own, so that only a program that makes one links it and its backend's peer.
#include "ui/Controls.h"

namespace tessary {

TLabel::TLabel(TContainer& parent) : TControl(parent.Form(), &parent) {}

void TLabel::SetWordWrap(bool wordWrap) {
    Assign(FWordWrap, wordWrap, TChange::Style);
}

std::unique_ptr<TPeer> TLabel::NewPeer(const TControl& windowParent) {
    return MakePeer(*this, windowParent);
}

} // namespace tessary
