/*
 * Shows a progress bar in the common control: the base peer makes the window from Spec, then Made
 * sends it the range and position.
 */
#include "ui/win32/Peer.h"

#include <commctrl.h>
#include <memory>

namespace tessary {

namespace win32 {

namespace {

class TProgressBarPeer : public TWin32Peer {
public:
    TProgressBarPeer(TProgressBar& bar, const TControl& windowParent) : TWin32Peer(bar, windowParent), FBar(bar) {}

private:
    TWindowSpec Spec() const override { return {PROGRESS_CLASSA, 0, 0, ""}; }
    // The range goes first, because the control clamps a position to its current range: 150 would
    // become 100 under the default 0 to 100.
    void Made() override {
        ::SendMessageA(FWindow.Get(), PBM_SETRANGE32, FBar.Min(), FBar.Max());
        ::SendMessageA(FWindow.Get(), PBM_SETPOS, FBar.Position(), 0);
    }
    bool MadeState(TChange what) const override { return what == TChange::Position; }

    TProgressBar& FBar;
};

} // namespace

} // namespace win32

std::unique_ptr<TPeer> MakePeer(TProgressBar& progressBar, const TControl& windowParent) {
    return std::make_unique<win32::TProgressBarPeer>(progressBar, windowParent);
}

} // namespace tessary
