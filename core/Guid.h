// GUIDs in the 38-character text form {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}, upper-case hex.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tessary {

struct TGuid {
    std::uint32_t Data1 = 0;
    std::uint16_t Data2 = 0;
    std::uint16_t Data3 = 0;
    std::uint8_t Data4[8] = {};
    bool operator==(const TGuid&) const = default;
};

std::string GuidToString(const TGuid& guid);
// CoCreateGuid on Windows, a random version-4 GUID elsewhere.
TGuid CreateGuid();
inline std::string NewGuidText() {
    return GuidToString(CreateGuid());
}

// The GUID of a text of groups of 8-4-4-4-12 hexadecimal digits in either case, with or without its braces. Read
// while compiling, so that a class ID is spelt once, as text; a text of any other form does not compile.
// Not constexpr: a text that reaches it stops the compile (without a throw, which the stub's build has no use for).
inline void NotAGuid() {}

consteval TGuid GuidFromText(std::string_view text) {
    if (text.size() == 38 && text.front() == '{' && text.back() == '}') {
        text = text.substr(1, 36);
    }
    if (text.size() != 36 || text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-') {
        NotAGuid();
    }
    auto digits = [&](std::size_t at, std::size_t count) {
        std::uint32_t value = 0;
        for (std::size_t i = at; i < at + count; ++i) {
            const char c = text[i];
            const int digit = c >= '0' && c <= '9'   ? c - '0'
                              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                              : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                                     : (NotAGuid(), 0);
            value = value * 16 + static_cast<std::uint32_t>(digit);
        }
        return value;
    };
    TGuid guid;
    guid.Data1 = digits(0, 8);
    guid.Data2 = static_cast<std::uint16_t>(digits(9, 4));
    guid.Data3 = static_cast<std::uint16_t>(digits(14, 4));
    for (std::size_t i = 0; i < 8; ++i) {
        guid.Data4[i] = static_cast<std::uint8_t>(digits(i < 2 ? 19 + 2 * i : 24 + 2 * (i - 2), 2));
    }
    return guid;
}

} // namespace tessary
