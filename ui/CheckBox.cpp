// A check box: a file of its own, so that only a program that makes one links it and its backend's peer.
#include "ui/Controls.h"

namespace tessary {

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

std::unique_ptr<TPeer> TCheckBox::NewPeer(const TControl& windowParent) {
    return MakePeer(*this, windowParent);
}

} // namespace tessary
