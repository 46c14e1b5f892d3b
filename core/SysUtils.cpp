/*
 * Text, number and path helpers that work on single bytes and keep no state. Case changes touch
 * ASCII letters only and ignore the locale, and the comparisons and the device-name test build on
 * them. The path functions all cut at the one place NamePartStart finds, so folder part and name
 * part joined give the path back.
 */
#include "core/SysUtils.h"

#include "core/Guid.h"

#include <charconv>
#include <limits>

namespace tessary {

namespace {
bool IsBlank(char c) {
    // Without the cast, bytes from 128 up would be negative where char is signed, and Trim would
    // strip accented letters.
    return static_cast<unsigned char>(c) <= 32;
}
bool IsDelimiter(char c) {
    return c == '\\' || c == '/' || c == ':';
}
char ToUpper(char c) {
    return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}
char ToLower(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}
} // namespace

std::string IntToHex(std::uint64_t value, int digits) {
    std::string text;
    // The body runs once even for zero, which gives "0" rather than an empty text. Digits are
    // never cut: 0x1A3 with digits 2 stays "1A3".
    do {
        text.insert(text.begin(), "0123456789ABCDEF"[value & 15]);
        value >>= 4;
    } while (value != 0);
    if (static_cast<int>(text.size()) < digits) {
        text.insert(0, static_cast<std::size_t>(digits) - text.size(), '0');
    }
    return text;
}

std::string NewTemporaryPath(const std::string& start, std::string_view extension) {
    // The disk is not looked at; uniqueness rests on the GUID, and a creator that must be sure
    // opens the name with CreateNew.
    return start + NewGuidText() + std::string(extension);
}

std::string Trim(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && IsBlank(s[b])) {
        ++b;
    }
    while (e > b && IsBlank(s[e - 1])) {
        --e;
    }
    return std::string(s.substr(b, e - b));
}

std::string UpperCase(std::string_view s) {
    std::string r(s);
    for (char& c : r) {
        c = ToUpper(c);
    }
    return r;
}

std::string LowerCase(std::string_view s) {
    std::string r(s);
    for (char& c : r) {
        c = ToLower(c);
    }
    return r;
}

bool SameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (ToUpper(a[i]) != ToUpper(b[i])) {
            return false;
        }
    }
    return true;
}

int CompareText(std::string_view a, std::string_view b) {
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        // Compared unsigned, so bytes from 128 up sort after the ASCII ones. Folding to upper case
        // also puts "_" (95) after the letters (65 to 90).
        const auto x = static_cast<unsigned char>(ToUpper(a[i]));
        const auto y = static_cast<unsigned char>(ToUpper(b[i]));
        if (x != y) {
            return x < y ? -1 : 1;
        }
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Index just past the last delimiter: 7 for "C:\dir\a.txt", 0 when there is none, and the full
// length when the path ends with one.
static std::size_t NamePartStart(std::string_view path) {
    std::size_t i = path.size();
    while (i > 0 && !IsDelimiter(path[i - 1])) {
        --i;
    }
    return i;
}

std::string ExtractFileName(std::string_view path) {
    return std::string(path.substr(NamePartStart(path)));
}

std::string ExtractFilePath(std::string_view path) {
    return std::string(path.substr(0, NamePartStart(path)));
}

std::string ExtractFileExt(std::string_view path) {
    // Only the name part is searched, so "dir.d/file" has no extension, while ".profile" is
    // extension as a whole.
    std::string_view name = path.substr(NamePartStart(path));
    std::size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string() : std::string(name.substr(dot));
}

std::string IncludeTrailingDelimiter(std::string_view path) {
    std::string r(path);
    if (!r.empty() && r.back() != '\\' && r.back() != '/') {
        r += PathDelim;
    }
    return r;
}

std::optional<std::int32_t> TryStrToInt(std::string_view s) {
    std::string_view hex;
    // The size tests demand a digit after the prefix; a bare "$" or "0x" falls through to the
    // decimal branch and fails there.
    if (s.size() > 1 && s[0] == '$') {
        hex = s.substr(1);
    } else if (s.size() > 1 && (s[0] == 'x' || s[0] == 'X')) {
        hex = s.substr(1);
    } else if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        hex = s.substr(2);
    }
    if (!hex.empty()) {
        if (hex.size() > 8) {
            return std::nullopt;
        }
        std::uint32_t v = 0;
        auto [p, ec] = std::from_chars(hex.data(), hex.data() + hex.size(), v, 16);
        if (ec != std::errc() || p != hex.data() + hex.size()) {
            return std::nullopt;
        }
        // The bits are reinterpreted, so "$FFFFFFFF" is -1 and "$80000000" the lowest value.
        return static_cast<std::int32_t>(v);
    }
    std::string_view digits = s;
    bool negative = false;
    if (!digits.empty() && (digits[0] == '+' || digits[0] == '-')) {
        negative = digits[0] == '-';
        digits = digits.substr(1);
    }
    if (digits.empty() || digits[0] == '+' || digits[0] == '-') {
        return std::nullopt;
    }
    std::uint64_t v = 0;
    auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v, 10);
    // from_chars stops at the first character that is no digit and skips no blanks, so "12a" and "
    // 12" are both refused.
    if (ec != std::errc() || p != digits.data() + digits.size()) {
        return std::nullopt;
    }
    // The negative side reaches one further, so "-2147483648" passes and "2147483648" does not.
    // The sign is applied in 64 bits, where that magnitude still fits.
    const std::uint64_t limit = negative ? 2147483648ull : 2147483647ull;
    if (v > limit) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(negative ? -static_cast<std::int64_t>(v) : static_cast<std::int64_t>(v));
}

std::int32_t StrToIntDef(std::string_view s, std::int32_t fallback) {
    return TryStrToInt(s).value_or(fallback);
}

bool IsPlainFileName(std::string_view title) {
    std::string t = Trim(title);
    if (t.empty() || t == "." || t == "..") {
        return false;
    }
    // Scans the title untrimmed, so a tab or line break at either end is refused although Trim
    // would remove it.
    for (char c : title) {
        if (static_cast<unsigned char>(c) < 32 || InvalidFileNameChars.find(c) != std::string_view::npos) {
            return false;
        }
    }
    // Windows drops a trailing dot, so "Sea." would name the folder "Sea"; and the page T + ".htm" must fit the
    // 255 characters of one name.
    if (t.back() == '.' || t.size() + 4 > 255) {
        return false;
    }
    // Device names stay devices whatever extension follows them.
    const std::string stem = Trim(UpperCase(t.substr(0, t.find('.'))));
    // The stem ends at the first dot and is trimmed again, so "nul.tar.gz" and "nul .txt" both
    // come out as "NUL".
    if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL") {
        return false;
    }
    if (stem.rfind("COM", 0) != 0 && stem.rfind("LPT", 0) != 0) {
        return true;
    }
    // The ports 1 to 9, and since Windows 10 also those written with a superscript digit: one byte in the ANSI
    // code page (cp1252's "\xB9", "\xB2", "\xB3"), or its two bytes where that code page is UTF-8.
    const std::string_view number = std::string_view(stem).substr(3);
    // "COM1" leaves "1" and is refused; "COM10", "COM0" and "Comet" leave "10", "0" and "ET" and
    // pass.
    const bool digit = number.size() == 1 && number[0] >= '1' && number[0] <= '9';
    for (std::string_view superscript : {"\xB9", "\xB2", "\xB3", "\xC2\xB9", "\xC2\xB2", "\xC2\xB3"}) {
        if (number == superscript) {
            return false;
        }
    }
    return !digit;
}

} // namespace tessary
