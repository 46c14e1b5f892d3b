/*
 * Converts colours to and from the text form used in project files. One table pairs values with
 * names and serves both directions: ColorToString searches it by value, IdentToColor by name.
 * StringToColor tries the names first and falls back to integer text, so a colour without a name
 * still has a written form.
 */
#include "core/Colors.h"

#include "core/SysUtils.h"

#include <array>

namespace tessary {

namespace {
struct NamedColor {
    TColor value;
    const char* name;
};

// Puts a system colour's index in the low bits under the 0xFF marker byte: Sys(15) is 0xFF00000F,
// the same value as clBtnFace.
constexpr TColor Sys(std::uint32_t index) {
    return clSystemColor | index;
}

// The array size is written out, so a new row needs it raised. Values are 0x00BBGGRR: clRed is
// 0x000000FF. System index 25 has no row, so 0xFF000019 is written as hex.
constexpr std::array<NamedColor, 52> NamedColors{{
    {0x00000000, "clBlack"},
    {0x00000080, "clMaroon"},
    {0x00008000, "clGreen"},
    {0x00008080, "clOlive"},
    {0x00800000, "clNavy"},
    {0x00800080, "clPurple"},
    {0x00808000, "clTeal"},
    {0x00808080, "clGray"},
    {0x00C0C0C0, "clSilver"},
    {0x000000FF, "clRed"},
    {0x0000FF00, "clLime"},
    {0x0000FFFF, "clYellow"},
    {0x00FF0000, "clBlue"},
    {0x00FF00FF, "clFuchsia"},
    {0x00FFFF00, "clAqua"},
    {0x00FFFFFF, "clWhite"},
    {0x00C0DCC0, "clMoneyGreen"},
    {0x00F0CAA6, "clSkyBlue"},
    {0x00F0FBFF, "clCream"},
    {0x00A4A0A0, "clMedGray"},
    {clNone, "clNone"},
    {clDefault, "clDefault"},
    {Sys(0), "clScrollBar"},
    {Sys(1), "clBackground"},
    {Sys(2), "clActiveCaption"},
    {Sys(3), "clInactiveCaption"},
    {Sys(4), "clMenu"},
    {Sys(5), "clWindow"},
    {Sys(6), "clWindowFrame"},
    {Sys(7), "clMenuText"},
    {Sys(8), "clWindowText"},
    {Sys(9), "clCaptionText"},
    {Sys(10), "clActiveBorder"},
    {Sys(11), "clInactiveBorder"},
    {Sys(12), "clAppWorkSpace"},
    {Sys(13), "clHighlight"},
    {Sys(14), "clHighlightText"},
    {Sys(15), "clBtnFace"},
    {Sys(16), "clBtnShadow"},
    {Sys(17), "clGrayText"},
    {Sys(18), "clBtnText"},
    {Sys(19), "clInactiveCaptionText"},
    {Sys(20), "clBtnHighlight"},
    {Sys(21), "cl3DDkShadow"},
    {Sys(22), "cl3DLight"},
    {Sys(23), "clInfoText"},
    {Sys(24), "clInfoBk"},
    {Sys(26), "clHotLight"},
    {Sys(27), "clGradientActiveCaption"},
    {Sys(28), "clGradientInactiveCaption"},
    {Sys(29), "clMenuHighlight"},
    {Sys(30), "clMenuBar"},
}};
} // namespace

std::string ColorToString(TColor c) {
    for (const auto& n : NamedColors) {
        if (n.value == c) {
            return n.name;
        }
    }
    // A value without a name keeps all eight digits: 0x00123456 gives "$00123456".
    std::string text = "$";
    return text += IntToHex(static_cast<std::uint32_t>(c), 8);
}

std::optional<TColor> IdentToColor(std::string_view name) {
    for (const auto& n : NamedColors) {
        if (SameText(name, n.name)) {
            return n.value;
        }
    }
    return std::nullopt;
}

TResult<TColor> StringToColor(std::string_view text) {
    if (auto named = IdentToColor(text)) {
        return *named;
    }
    if (auto number = TryStrToInt(text)) {
        // The cast keeps the low 32 bits, so a negative number wraps: -16777201 becomes
        // 0xFF00000F, which is clBtnFace.
        return static_cast<TColor>(*number);
    }
    return ConvertFailure(std::string(text));
}

} // namespace tessary
