#include "ui/win32/Peer.h"

#include "ui/Scaling.h"
#include "ui/win32/GdiCache.h"

#include <algorithm>
#include <memory>

namespace tessary {

namespace win32 {

namespace {

class TLabelPeer : public TWin32Peer {
public:
    TLabelPeer(TLabel& label, const TControl& windowParent) : TWin32Peer(label, windowParent), FLabel(label) {}

    void Changed(TChange what) override {
        TWin32Peer::Changed(what);
        // The caption, and whether it wraps, decide how wide it may grow.
        if ((what == TChange::Caption || what == TChange::Style) && Live()) {
            Place();
        }
    }
    void Command(WORD code) override {
        if (code == STN_CLICKED) {
            FLabel.Click();
        }
    }
    HBRUSH Colors(HDC dc) override { return CaptionColors(FLabel, dc); }

    // Text does not grow in proportion to the dpi: a one-line caption may need more than its scaled box, and takes
    // it from the free room beside it rather than being cut off.
    RECT Where(int dpi) const override {
        RECT r = TWin32Peer::Where(dpi);
        if (!FLabel.WordWrap()) {
            TWindowDc screen(nullptr);
            TSelection font(screen.Get(), Gdi().Font(FLabel.Font(), dpi));
            SIZE text{};
            const std::string& caption = FLabel.Caption();
            ::GetTextExtentPoint32A(screen.Get(), caption.c_str(), static_cast<int>(caption.size()), &text);
            if (text.cx > r.right - r.left) {
                r.right = r.left + std::min<int>(text.cx, LabelRoom(FLabel, dpi));
            }
        }
        return r;
    }

private:
    TWindowSpec Spec() const override {
        return {"STATIC", DWORD(SS_NOTIFY | SS_NOPREFIX | (FLabel.WordWrap() ? SS_LEFT : SS_LEFTNOWORDWRAP)), 0,
                FLabel.Caption()};
    }

    TLabel& FLabel;
};

} // namespace

} // namespace win32

std::unique_ptr<TPeer> MakePeer(TLabel& label, const TControl& windowParent) {
    return std::make_unique<win32::TLabelPeer>(label, windowParent);
}

} // namespace tessary
