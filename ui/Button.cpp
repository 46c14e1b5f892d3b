// A push button: a file of its own, so that only a program that makes one links it and its backend's peer.
#include "ui/Controls.h"

namespace tessary {

TButton::TButton(TContainer& parent) : TControl(parent.Form(), &parent) {
    SetTabStop(true);
}

void TButton::SetDefault(bool isDefault) {
    Assign(FDefault, isDefault, TChange::Style);
}

void TButton::SetCancel(bool isCancel) {
    FCancel = isCancel;
}

std::unique_ptr<TPeer> TButton::NewPeer(const TControl& windowParent) {
    return MakePeer(*this, windowParent);
}

} // namespace tessary
