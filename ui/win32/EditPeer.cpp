#include "ui/win32/Peer.h"

#include <commctrl.h>
#include <memory>

namespace tessary {

namespace win32 {

namespace {

LRESULT CALLBACK EditSubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR);

class TEditPeer : public TWin32Peer {
public:
    TEditPeer(TEdit& edit, const TControl& windowParent) : TWin32Peer(edit, windowParent), FEdit(edit) {}

    void Changed(TChange what) override {
        if (what == TChange::Text && Live()) {
            FUpdating = true;
            SetText(FEdit.Text());
            FUpdating = false;
        } else {
            TWin32Peer::Changed(what);
        }
    }
    void Command(WORD code) override {
        if (code == EN_CHANGE && !FUpdating) {
            FUpdating = true;
            FEdit.SetText(WindowText(FWindow.Get()));
            FUpdating = false;
        }
    }
    HBRUSH Colors(HDC dc) override { return EditColors(FEdit, dc); }

    // A typed character, through the edit's key filter; false when the filter dropped it.
    bool KeyPress(WPARAM& key) {
        char typed = static_cast<char>(key);
        FEdit.Form().Application().HandleEvent([&] { FEdit.KeyPress(typed); });
        key = static_cast<unsigned char>(typed);
        return typed != '\0';
    }

private:
    TWindowSpec Spec() const override {
        return {"EDIT", ES_AUTOHSCROLL | TabStyle(FEdit), WS_EX_CLIENTEDGE, FEdit.Text()};
    }
    void Made() override { ::SetWindowSubclass(FWindow.Get(), EditSubclassProc, 1, 0); }

    TEdit& FEdit;
};

// Typed characters pass the edit's key filter before the edit sees them.
LRESULT CALLBACK EditSubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
    if (message == WM_CHAR) {
        // Only edits are subclassed here: the peer is an edit's.
        if (auto* peer = static_cast<TEditPeer*>(PeerOf(window)); peer && !peer->KeyPress(wParam)) {
            return 0;
        }
    }
    return ::DefSubclassProc(window, message, wParam, lParam);
}

} // namespace

} // namespace win32

std::unique_ptr<TPeer> MakePeer(TEdit& edit, const TControl& windowParent) {
    return std::make_unique<win32::TEditPeer>(edit, windowParent);
}

} // namespace tessary
