#include "ui/win32/Peer.h"

#include <memory>

namespace tessary {

namespace win32 {

namespace {

class TGroupBoxPeer : public TWin32Peer {
public:
    TGroupBoxPeer(TGroupBox& group, const TControl& windowParent) : TWin32Peer(group, windowParent), FGroup(group) {}

    HBRUSH Colors(HDC dc) override { return CaptionColors(FGroup, dc); }

private:
    TWindowSpec Spec() const override { return {"BUTTON", BS_GROUPBOX, 0, FGroup.Caption()}; }
    // The group box's frame is drawn around its children; they are children of its parent window.
    void CreateChildWindows(HWND parentWindow) override { CreateChildren(FGroup, parentWindow, FWindowParent); }

    TGroupBox& FGroup;
};

} // namespace

} // namespace win32

std::unique_ptr<TPeer> MakePeer(TGroupBox& groupBox, const TControl& windowParent) {
    return std::make_unique<win32::TGroupBoxPeer>(groupBox, windowParent);
}

} // namespace tessary
