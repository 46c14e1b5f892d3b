// Colour values: plain RGB as 0x00BBGGRR, 0xFF0000nn for Windows system colour nn, and two special values.
#pragma once

#include "core/Failure.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tessary {

using TColor = std::uint32_t;

inline constexpr TColor clBlack = 0x00000000;
inline constexpr TColor clWhite = 0x00FFFFFF;
inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clDefault = 0x20000000;
inline constexpr TColor clSystemColor = 0xFF000000;
inline constexpr TColor clBtnFace = clSystemColor | 15;
inline constexpr TColor clWindow = clSystemColor | 5;
inline constexpr TColor clWindowText = clSystemColor | 8;

inline constexpr bool IsSystemColor(TColor c) {
    return (c & 0xFF000000u) == clSystemColor;
}
inline constexpr std::uint8_t GetRValue(TColor c) {
    return c & 0xFF;
}
inline constexpr std::uint8_t GetGValue(TColor c) {
    return (c >> 8) & 0xFF;
}
inline constexpr std::uint8_t GetBValue(TColor c) {
    return (c >> 16) & 0xFF;
}
inline constexpr TColor RGBColor(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return TColor(r) | (TColor(g) << 8) | (TColor(b) << 16);
}

// Text form in project files: a name from the table of named colours, or "$" and 8 upper-case hex digits.
std::string ColorToString(TColor c);
// A name (any letter case) or an integer text; anything else fails with "'%s' is not a valid integer value".
TResult<TColor> StringToColor(std::string_view text);
std::optional<TColor> IdentToColor(std::string_view name);

} // namespace tessary
