// A progress bar: a file of its own, so that only a program that makes one links it and its backend's peer.
#include "ui/Controls.h"

namespace tessary {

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

std::unique_ptr<TPeer> TProgressBar::NewPeer(const TControl& windowParent) {
    return MakePeer(*this, windowParent);
}

} // namespace tessary
