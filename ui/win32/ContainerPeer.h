#pragma once

#include "ui/win32/GdiCache.h"
#include "ui/win32/Peer.h"

namespace tessary::win32 {

// A window of the toolkit's own class that holds controls: it hands its children's notifications to their peers and
// paints its background in its colour.
class TContainerPeer : public TWin32Peer {
public:
    using TWin32Peer::TWin32Peer;
    bool HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

protected:
    void CreateChildWindows(HWND) override { CreateChildren(FControl, FWindow.Get(), FControl); }
    virtual void EraseBackground(HDC dc, const RECT& client) { ::FillRect(dc, &client, Gdi().Brush(FControl.Color())); }
};

} // namespace tessary::win32
