// A group box: a file of its own, so that only a program that makes one links it and its backend's peer.
#include "ui/Controls.h"

namespace tessary {

TGroupBox::TGroupBox(TContainer& parent) : TContainer(parent.Form(), &parent) {}

std::unique_ptr<TPeer> TGroupBox::NewPeer(const TControl& windowParent) {
    return MakePeer(*this, windowParent);
}

} // namespace tessary
