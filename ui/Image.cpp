// A picture: a file of its own, so that only a program that makes one links it and its backend's peer.
#include "ui/Controls.h"

namespace tessary {

TImage::TImage(TContainer& parent) : TControl(parent.Form(), &parent) {}

void TImage::SetPicture(const std::string& resourceName) {
    FPicture = resourceName;
    Changed(TChange::Picture);
}

void TImage::SetTransparentColor(TColor color) {
    FTransparentColor = color;
    Changed(TChange::Picture);
}

std::unique_ptr<TPeer> TImage::NewPeer(const TControl& windowParent) {
    return MakePeer(*this, windowParent);
}

} // namespace tessary
