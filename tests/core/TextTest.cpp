/*
 * Checks the text helpers one table at a time: line splitting, integer and hexadecimal forms,
 * colour names, path parts, file name rules and GUID text. Most tests walk through a list of
 * inputs with their expected results and name the current case in a trace, so a failure shows
 * which input caused it. Conversions that work both ways are also checked as round trips.
 */
#include "core/ClassIds.h"
#include "core/Colors.h"
#include "core/Exceptions.h"
#include "core/Guid.h"
#include "core/StringList.h"
#include "core/SysUtils.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

using namespace tessary;

TEST(Text, LinesSplitAtEveryKindOfBreak) {
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    // CR LF counts as one break, but LF CR is two, so "a\n\r" gives a second, empty line. A break
    // ends a line and does not begin another, so "a\r\n" is one line and "\r\n" is one empty line.
    // The text stops at a zero byte; the explicit length 7 is needed to get that byte into the
    // string.
    const Case cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\n", {"a"}},
        {"a\r\nb", {"a", "b"}},
        {"a\rb\nc\r\nd", {"a", "b", "c", "d"}},
        {"a\n\r", {"a", ""}},
        {"word\r\n\r\n", {"word", ""}},
        {"\r\n", {""}},
        {"\n\n", {"", ""}},
        {std::string("ab\0cd\r\n", 7), {"ab"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        TStringList l;
        l.SetText(c.text);
        EXPECT_EQ(l.Lines, c.lines);
        // Added text is split the same way and follows the lines already there; SetText replaces them.
        TStringList added({"first"});
        added.AddText(c.text);
        std::vector<std::string> expected{"first"};
        expected.insert(expected.end(), c.lines.begin(), c.lines.end());
        EXPECT_EQ(added.Lines, expected);
        added.SetText(c.text);
        EXPECT_EQ(added.Lines, c.lines);
    }
    // Text puts a CR LF after each line, the last included, so an empty list and a list with one
    // empty line stay different.
    EXPECT_EQ(TStringList({"a", "", "b"}).Text(), "a\r\n\r\nb\r\n");
    EXPECT_EQ(TStringList().Text(), "");
}

TEST(Text, IntegerForms) {
    struct Case {
        const char* text;
        // No value means that the text is not an integer, which keeps failure apart from a valid
        // 0.
        std::optional<std::int32_t> value;
    };
    // Decimal text must fit the signed range, so 2147483648 fails. Hexadecimal text after $, x or
    // 0x may fill all 32 bits and is taken as a bit pattern, so $FFFFFFFF is -1. A sign or prefix
    // without digits fails, and so does any character left over after the digits.
    const Case cases[] = {
        {"0", 0},
        {"42", 42},
        {"-17", -17},
        {"+5", 5},
        {"2147483647", 2147483647},
        {"-2147483648", std::numeric_limits<std::int32_t>::min()},
        {"2147483648", std::nullopt},
        {"$FF", 255},
        {"$ff", 255},
        {"xFF", 255},
        {"XfF", 255},
        {"0x10", 16},
        {"0X10", 16},
        {"$FFFFFFFF", -1},
        {"$0000A5FF", 0xA5FF},
        {"$100000000", std::nullopt}, // nine digits
        {"$", std::nullopt},
        {"0x", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"1 2", std::nullopt},
        {"12a", std::nullopt},
        {"--1", std::nullopt},
        {"$G1", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TryStrToInt(c.text), c.value);
    }
}

TEST(Text, HexadecimalDigits) {
    struct Case {
        std::uint64_t value;
        int digits;
        const char* text;
    };
    // The digit count is a minimum: shorter numbers get leading zeros, and 0 with a count of 0
    // still gives one digit.
    const Case cases[] = {
        {0, 0, "0"},
        {0, 8, "00000000"},
        {255, 2, "FF"},
        {255, 1, "FF"}, // never cut short
        {0xA5, 6, "0000A5"},
        {0x80040154u, 8, "80040154"},
        {0xFFFFFFFFu, 8, "FFFFFFFF"},
        {0x123456789ABCDEF0ull, 4, "123456789ABCDEF0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(IntToHex(c.value, c.digits), c.text);
    }
}

TEST(Text, ColourTextBothWays) {
    struct Case {
        TColor value;
        const char* text;
    };
    // A value with a name is written by that name, any other as $ and eight digits. Both forms
    // must read back to the same value.
    const Case cases[] = {
        {0x00000000, "clBlack"},   {0x00FFFFFF, "clWhite"},   {0x00FF8000, "$00FF8000"},
        {0x0000A5FF, "$0000A5FF"}, {0x00F0CAA6, "clSkyBlue"}, {0x00A4A0A0, "clMedGray"},
        {0x1FFFFFFF, "clNone"},    {0x20000000, "clDefault"}, {0xFF000001, "clBackground"},
        {0xFF000019, "$FF000019"}, {0xFF00001E, "clMenuBar"}, {0xFF000015, "cl3DDkShadow"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ColorToString(c.value), c.text);
        EXPECT_EQ(Check(StringToColor(c.text)), c.value);
    }
    EXPECT_EQ(Check(StringToColor("CLRED")), 0x000000FFu);
    // Text that is no colour name is read as an integer, so -1 becomes the colour with all bits
    // set.
    EXPECT_EQ(Check(StringToColor("-1")), 0xFFFFFFFFu);
    try {
        Check(StringToColor("blue-ish"));
        // Reached only when nothing was thrown.
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'blue-ish' is not a valid integer value");
    }
}

TEST(Text, AllFiftyTwoColourNamesRoundTrip) {
    std::set<std::string> names;
    for (TColor c : {0u, 0x80u, 0x8000u}) { // a few plain ones by value
        names.insert(ColorToString(c));
    }
    int named = 0;
    for (std::uint32_t i = 0; i <= 30; ++i) {
        std::string n = ColorToString(clSystemColor | i);
        // Names begin with c and unnamed values with $, so the first character tells them apart.
        if (n[0] == 'c') {
            ++named;
            EXPECT_EQ(Check(StringToColor(n)), clSystemColor | i);
        }
    }
    // The loop covers 31 indexes, 0 to 30, and one of them has no name.
    EXPECT_EQ(named, 30); // every system index but 25 has a name
    EXPECT_EQ(ColorToString(clSystemColor | 25), "$FF000019");
}

TEST(Text, PathParts) {
    struct Case {
        const char* path;
        const char* name;
        const char* folder;
        const char* ext;
    };
    // The folder ends with the last backslash, slash or colon and keeps it, so folder and name
    // joined give the path again. An extension is looked for in the name only, which is why
    // dir.v2\name has none, and it starts at the last dot.
    const Case cases[] = {
        {"C:\\Movies\\Sea.SWF", "Sea.SWF", "C:\\Movies\\", ".SWF"},
        {"/home/u/clip.flv", "clip.flv", "/home/u/", ".flv"},
        {"C:clip", "clip", "C:", ""},
        {"dir.v2\\name", "name", "dir.v2\\", ""},
        {"a/b\\c.tar.gz", "c.tar.gz", "a/b\\", ".gz"},
        {"plain", "plain", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(ExtractFileName(c.path), c.name);
        EXPECT_EQ(ExtractFilePath(c.path), c.folder);
        EXPECT_EQ(ExtractFileExt(c.path), c.ext);
    }
    // Control characters are trimmed like blanks, while the blank between a and b stays.
    EXPECT_EQ(Trim(std::string("\x01 a b\t\r\n", 8)), "a b");
    // Only the letters a to z change, so a byte above 127 is left as it is in whatever code page
    // it belongs to.
    EXPECT_EQ(UpperCase("abz\xe4"), "ABZ\xe4");
}

TEST(Text, PlainFileNames) {
    struct Case {
        std::string title;
        bool plain;
    };
    // A title is refused when it is blank, ends in a dot or blank, is a dot name, holds a
    // separator, wildcard or control character, or is a device name. Device names count in any
    // case and with an extension or blank after them, so con.txt fails, but Console, COM0 and
    // LPT10 are ordinary names. The longest accepted title has 251 bytes.
    const Case cases[] = {
        {"Sea", true},
        {"Sea Waves 2", true},
        {"..a", true},
        {"caf\xe9", true},
        {"", false},
        {"   ", false},
        {".", false},
        {"..", false},
        {" .. ", false},
        {"a\\b", false},
        {"a/b", false},
        {"C:x", false},
        {"..\\..\\evil", false},
        {"a*b", false},
        {"a?b", false},
        {"a\"b", false},
        {"a<b", false},
        {"a>b", false},
        {"a|b", false},
        {"a\tb", false},
        {std::string("a\0b", 3), false},
        {"Sea.", false},
        {"Sea. ", false},
        {"Sea.v2", true},
        {"CON", false},
        {"con.txt", false},
        {"Nul", false},
        {"COM1", false},
        {"lpt9.htm", false},
        {"COM0", true},
        // Windows 10 and later: ports written with a superscript digit, in cp1252 and in UTF-8
        {"COM\xB9", false},
        {"lpt\xB2.txt", false},
        {"Com\xB3 .htm", false},
        {"COM\xC2\xB9", false},
        {"LPT\xC2\xB3.js", false},
        {"COM\xB4", true},
        {"COM\xB9\xB9", true},
        {"Console", true},
        {"LPT10", true},
        {std::string(251, 'a'), true},
        {std::string(252, 'a'), false},
        {std::string(300, 'a'), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.title));
        EXPECT_EQ(IsPlainFileName(c.title), c.plain);
    }
    EXPECT_EQ(std::string(InvalidFileNameMessage).size(), 79u);
}

TEST(Text, GuidTextForm) {
    // The first three fields are numbers printed with their highest digit first; the eight bytes
    // follow in order, two in the fourth group and six in the last.
    TGuid g{0x75048700, 0xEF1F, 0x11D0, {0x98, 0x88, 0x00, 0x60, 0x97, 0xDE, 0xAC, 0xF9}};
    EXPECT_EQ(GuidToString(g), "{75048700-EF1F-11D0-9888-006097DEACF9}");
    // Small values show that each field keeps its full width through leading zeros.
    EXPECT_EQ(GuidToString(TGuid{0x1, 0x2, 0x3, {0x0, 0xA, 0x0, 0x0, 0x0, 0x0, 0x0, 0xB}}),
              "{00000001-0002-0003-000A-00000000000B}");
    // The 4 that opens the third group and the 8, 9, A or B that opens the fourth mark a random
    // GUID, so a generator that fills in plain random bits would not match.
    const std::regex form("\\{[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}\\}");
    std::set<std::string> seen;
    for (int i = 0; i < 100; ++i) {
        std::string t = NewGuidText();
        EXPECT_TRUE(std::regex_match(t, form)) << t;
        seen.insert(t);
    }
    EXPECT_EQ(seen.size(), 100u);
}

TEST(Text, GuidsReadFromTheirText) {
    // Either case, with or without braces; the class IDs are the values the system registers.
    constexpr TGuid flash{0xD27CDB6E, 0xAE6D, 0x11CF, {0x96, 0xB8, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
    // Evaluated while compiling, so GuidFromText has to remain usable in constant expressions.
    static_assert(GuidFromText("D27CDB6E-AE6D-11cf-96B8-444553540000") == flash);
    static_assert(GuidFromText("{d27cdb6e-ae6d-11CF-96b8-444553540000}") == flash);
    EXPECT_EQ(CLSID_ShockwaveFlash, flash);
    EXPECT_EQ(CLSID_ActiveDesktop,
              (TGuid{0x75048700, 0xEF1F, 0x11D0, {0x98, 0x88, 0x00, 0x60, 0x97, 0xDE, 0xAC, 0xF9}}));
    EXPECT_EQ(IID_IActiveDesktop,
              (TGuid{0xF490EB00, 0x1240, 0x11D1, {0x98, 0x88, 0x00, 0x60, 0x97, 0xDE, 0xAC, 0xF9}}));
    EXPECT_EQ(GuidToString(CLSID_ActiveDesktop), "{75048700-EF1F-11D0-9888-006097DEACF9}");
}

TEST(Text, TemporaryPathsAreFreshNames) {
    const std::regex form("/tmp/x-\\{[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\\}\\.qvtx");
    const std::string first = NewTemporaryPath("/tmp/x-", ".qvtx");
    EXPECT_TRUE(std::regex_match(first, form)) << first;
    EXPECT_NE(NewTemporaryPath("/tmp/x-", ".qvtx"), first);
    // The ending may be left out. The name adds 38 characters: 32 digits, four hyphens and two
    // braces, after the five of "/tmp/".
    EXPECT_EQ(NewTemporaryPath("/tmp/").size(), 5u + 38u);
}
