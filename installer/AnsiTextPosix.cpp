/*
 * Turns 8-bit text into UTF-16 by decoding one UTF-8 sequence at a time. Where none is valid, a
 * single byte becomes the code point of the same value and decoding resumes at the next byte, so
 * the loop advances on any input.
 */
#include "installer/AnsiText.h"

#include <cstdint>

namespace tessary {

namespace {
void AppendCodePoint(std::u16string& out, std::uint32_t cp) {
    if (cp >= 0x10000) {
        // U+1F600 leaves 0xF600, which splits into 0xD83D and 0xDE00.
        cp -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (cp >> 10));
        out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
        out += static_cast<char16_t>(cp);
    }
}

// Length of the UTF-8 sequence starting at i and its code point; 0 when the bytes there form none.
std::size_t DecodeUtf8(std::string_view s, std::size_t i, std::uint32_t& cp) {
    const auto b = static_cast<unsigned char>(s[i]);
    std::size_t n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    if (n == 0 || i + n > s.size()) {
        return 0;
    }
    // Masks off the length bits: for n = 3 the mask is 0x0F, so 0xE2 gives 2.
    cp = n == 1 ? b : b & (0x7F >> n);
    for (std::size_t k = 1; k < n; ++k) {
        const auto c = static_cast<unsigned char>(s[i + k]);
        if ((c & 0xC0) != 0x80) {
            return 0;
        }
        cp = (cp << 6) | (c & 0x3F);
    }
    // Indexed by length, it refuses overlong forms: C0 80 decodes to 0, below 0x80.
    static constexpr std::uint32_t Smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < Smallest[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        return 0;
    }
    return n;
}
} // namespace

std::u16string AnsiToUtf16(std::string_view text) {
    std::u16string wide;
    for (std::size_t i = 0; i < text.size();) {
        std::uint32_t cp = 0;
        std::size_t n = DecodeUtf8(text, i, cp);
        if (n == 0) {
            cp = static_cast<unsigned char>(text[i]);
            n = 1;
        }
        AppendCodePoint(wide, cp);
        i += n;
    }
    return wide;
}

} // namespace tessary
