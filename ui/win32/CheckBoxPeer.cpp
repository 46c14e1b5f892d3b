/*
 * Shows a TCheckBox as a native check box: clicks handed over by the parent window go to the
 * control, and the control's state is sent back to the window as its tick.
 */
#include "ui/win32/Peer.h"

#include <memory>

namespace tessary {

namespace win32 {

namespace {

class TCheckBoxPeer : public TWin32Peer {
public:
    TCheckBoxPeer(TCheckBox& check, const TControl& windowParent) : TWin32Peer(check, windowParent), FCheck(check) {}

    void Command(WORD code) override { ClickOf(FCheck, code); }
    HBRUSH Colors(HDC dc) override { return CaptionColors(FCheck, dc); }

private:
    // BS_CHECKBOX does not toggle itself when clicked, so the tick shown is the one that Made
    // sends from Checked().
    TWindowSpec Spec() const override { return {"BUTTON", BS_CHECKBOX | TabStyle(FCheck), 0, FCheck.Caption()}; }
    void Made() override {
        ::SendMessageA(FWindow.Get(), BM_SETCHECK, FCheck.Checked() ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    bool MadeState(TChange what) const override { return what == TChange::Checked; }

    TCheckBox& FCheck;
};

} // namespace

} // namespace win32

std::unique_ptr<TPeer> MakePeer(TCheckBox& checkBox, const TControl& windowParent) {
    return std::make_unique<win32::TCheckBoxPeer>(checkBox, windowParent);
}

} // namespace tessary
