/*
 * Shows a TButton as a native push button: a style change is passed on to the live window, and the
 * notification codes that the parent window receives come back through Command as clicks.
 */
#include "ui/win32/Peer.h"

#include <memory>

namespace tessary {

namespace win32 {

namespace {

class TButtonPeer : public TWin32Peer {
public:
    TButtonPeer(TButton& button, const TControl& windowParent) : TWin32Peer(button, windowParent), FButton(button) {}

    void Changed(TChange what) override {
        TWin32Peer::Changed(what);
        if (what == TChange::Style && Live()) {
            // The button draws its default frame anew.
            ::SendMessageA(FWindow.Get(), BM_SETSTYLE, ButtonStyle(), TRUE);
        }
    }
    void Command(WORD code) override { ClickOf(FButton, code); }

private:
    // Creation and later style changes both take the style from here, so the window's default
    // frame follows Default() in either case.
    DWORD ButtonStyle() const { return FButton.Default() ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON; }
    TWindowSpec Spec() const override { return {"BUTTON", ButtonStyle() | TabStyle(FButton), 0, FButton.Caption()}; }

    TButton& FButton;
};

} // namespace

} // namespace win32

std::unique_ptr<TPeer> MakePeer(TButton& button, const TControl& windowParent) {
    return std::make_unique<win32::TButtonPeer>(button, windowParent);
}

} // namespace tessary
