// A panel: a file of its own, so that only a program that makes one links it and its backend's peer.
#include "ui/Controls.h"

namespace tessary {

TPanel::TPanel(TContainer& parent) : TContainer(parent.Form(), &parent) {}

void TPanel::SetBevel(TBevel bevel) {
    FBevel = bevel;
    Changed(TChange::Repaint);
}

std::unique_ptr<TPeer> TPanel::NewPeer(const TControl& windowParent) {
    return MakePeer(*this, windowParent);
}

} // namespace tessary
