#include "ui/win32/Peer.h"

#include "ui/win32/ContainerPeer.h"

#include <memory>

namespace tessary {

namespace win32 {

namespace {

class TPanelPeer : public TContainerPeer {
public:
    TPanelPeer(TPanel& panel, const TControl& windowParent) : TContainerPeer(panel, windowParent), FPanel(panel) {}

private:
    // Panels often lie inside a group box, which is their sibling: they must not clip themselves away from it.
    TWindowSpec Spec() const override { return {ContainerClass, 0, WS_EX_CONTROLPARENT, ""}; }
    void EraseBackground(HDC dc, const RECT& client) override {
        TContainerPeer::EraseBackground(dc, client);
        if (FPanel.Bevel() != TBevel::None) {
            RECT r = client;
            ::DrawEdge(dc, &r, FPanel.Bevel() == TBevel::Lowered ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
        }
    }

    TPanel& FPanel;
};

} // namespace

} // namespace win32

std::unique_ptr<TPeer> MakePeer(TPanel& panel, const TControl& windowParent) {
    return std::make_unique<win32::TPanelPeer>(panel, windowParent);
}

} // namespace tessary
