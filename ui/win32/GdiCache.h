// Fonts and brushes, made once for the whole program.
#pragma once

#include "ui/win32/Peer.h"

namespace tessary::win32 {

inline COLORREF ToRGB(TColor color) {
    if (IsSystemColor(color)) {
        return ::GetSysColor(static_cast<int>(color & 0xFF));
    }
    return static_cast<COLORREF>(color & 0x00FFFFFF);
}

// What a font is made of: the pixel height is the one it has at the dpi.
struct TFontKey {
    std::string Name;
    int Height;
    bool Bold;
    bool Underline;
    bool operator==(const TFontKey&) const = default;
};

// Fonts and brushes live as long as the program; there are only a few of each.
class TGdiCache {
public:
    // The font at the pixel height it has on a screen of that dpi.
    HFONT Font(const TFont& font, int dpi) {
        TFontKey key{font.Name, ScaleValue(font.Height, dpi), font.Bold, font.Underline};
        if (const TFontHandle* found = Find(FFonts, key)) {
            return found->Get();
        }
        HFONT handle =
            ::CreateFontA(-key.Height, 0, 0, 0, font.Bold ? FW_BOLD : FW_NORMAL, FALSE, font.Underline ? TRUE : FALSE,
                          FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                          DEFAULT_PITCH | FF_DONTCARE, font.Name.c_str());
        return FFonts.emplace_back(std::move(key), TFontHandle(handle)).second.Get();
    }
    HBRUSH Brush(TColor color) {
        COLORREF rgb = ToRGB(color);
        if (const TBrushHandle* found = Find(FBrushes, rgb)) {
            return found->Get();
        }
        return FBrushes.emplace_back(rgb, TBrushHandle(::CreateSolidBrush(rgb))).second.Get();
    }

private:
    TLookup<TFontKey, TFontHandle> FFonts;
    TLookup<COLORREF, TBrushHandle> FBrushes;
};

TGdiCache& Gdi();

} // namespace tessary::win32
