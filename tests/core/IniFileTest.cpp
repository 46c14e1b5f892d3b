#include "core/IniFile.h"
#include "core/StringList.h"
#include "core/SysUtils.h"

#include "support/Timing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <malloc.h>
#include <map>

using namespace tessary;
using namespace tessary::test;

// What a reader finds for a section and key in a settings text; "<none>" is the fallback.
TEST(IniReader, FindsValuesAsWrittenOrLaterOverridden) {
    struct Case {
        std::string text;
        std::string section;
        std::string key;
        std::string value;
    };
    const std::string none = "<none>";
    const Case cases[] = {
        {"[Main]\r\nKey=1\r\n", "Main", "Key", "1"},
        // Names in any case; the spelling first seen does not matter.
        {"[Main]\r\nKey=1\r\n", "MAIN", "kEY", "1"},
        {"[main]\r\nkey=1\r\n", "Main", "Key", "1"},
        // Only ASCII letters fold: other bytes must match exactly.
        {"[M\xC9]\r\nk=1\r\n", "m\xC9", "K", "1"},
        {"[M\xC9]\r\nk=1\r\n", "M\xE9", "k", none},
        // A repeated key: the last one wins, whatever its case.
        {"[A]\r\nk=1\r\nk=2\r\n", "A", "k", "2"},
        {"[A]\r\nKey=1\r\nKEY=2\r\nkey=3\r\n", "a", "KeY", "3"},
        {"[A]\r\nk=1\r\nk=\r\n", "A", "k", ""},
        // A repeated section continues the first: its keys are added, and override the earlier ones.
        {"[A]\r\nk=1\r\nj=x\r\n[B]\r\nk=3\r\n[a]\r\nk=2\r\n", "A", "k", "2"},
        {"[A]\r\nk=1\r\nj=x\r\n[B]\r\nk=3\r\n[a]\r\nk=2\r\n", "A", "j", "x"},
        {"[A]\r\nk=1\r\nj=x\r\n[B]\r\nk=3\r\n[a]\r\nk=2\r\n", "B", "k", "3"},
        {"[A]\r\nk=1\r\n[B]\r\n[A]\r\n", "A", "k", "1"},
        {"[a]\r\nk=1\r\n[B]\r\nk=0\r\n[A]\r\nk=2\r\n[b]\r\n[a]\r\nK=3\r\nj=4\r\n", "A", "k", "3"},
        {"[a]\r\nk=1\r\n[B]\r\nk=0\r\n[A]\r\nk=2\r\n[b]\r\n[a]\r\nK=3\r\nj=4\r\n", "b", "K", "0"},
        // The same key in two sections stays apart.
        {"[A]\r\nk=1\r\n[B]\r\nk=2\r\n", "A", "k", "1"},
        // Trimmed names and values, comments, blank lines, lines without "=", keys before any section.
        {"  [ A ]  \r\n  k  =  v w  \r\n", "A", "k", "v w"},
        {"[A]\r\n; k=1\r\n\r\nk=2\r\n", "A", "k", "2"},
        {"[A]\r\n;k=1\r\n", "A", ";k", none},
        {"k=0\r\n[A]\r\n", "A", "k", none},
        {"k=0\r\n[A]\r\n", "", "k", none},
        {"[A]\r\nk\r\n", "A", "k", none},
        {"[A]\r\nk=a=b\r\n", "A", "k", "a=b"},
        {"[A]\r\n=v\r\n", "A", "", "v"},
        {"[]\r\nk=v\r\n", "", "k", "v"},
        {"[A\r\nk=v\r\n", "A", "k", none},
        // Any line break.
        {"[A]\nk=1\rj=2", "A", "j", "2"},
        {"", "A", "k", none},
        {"[A]\r\n", "A", "k", none},
        {"[A]\r\nk=1\r\n", "B", "k", none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text) + " " + c.section + "/" + c.key);
        EXPECT_EQ(TIniReader(c.text).ReadString(c.section, c.key, none), c.value);
    }
}

TEST(IniReader, NumbersAndFlagsFallBackWhenMissingOrNotNumbers) {
    const TIniReader ini("[N]\r\nTen=10\r\nMinus=-3\r\nWord=x\r\nOff=0\r\nOn=1\r\nEmpty=\r\n");
    EXPECT_EQ(ini.ReadInteger("n", "ten", 7), 10);
    EXPECT_EQ(ini.ReadInteger("N", "Minus", 7), -3);
    EXPECT_EQ(ini.ReadInteger("N", "Word", 7), 7);
    EXPECT_EQ(ini.ReadInteger("N", "Empty", 7), 7);
    EXPECT_EQ(ini.ReadInteger("N", "Missing", 7), 7);
    EXPECT_FALSE(ini.ReadBool("N", "Off", true));
    EXPECT_TRUE(ini.ReadBool("N", "On", false));
    EXPECT_TRUE(ini.ReadBool("N", "Ten", false));
    EXPECT_TRUE(ini.ReadBool("Other", "On", true));
    EXPECT_FALSE(ini.ReadBool("N", "Word", false));
}

// What the writer makes, the reader reads back.
TEST(IniReader, ReadsWhatTheWriterWrote) {
    TIniWriter w;
    w.Section("One");
    w.Write("Name", "a b");
    w.WriteInteger("Count", 42);
    w.Section("Two");
    w.WriteBool("Flag", true);
    EXPECT_EQ(w.Text(), "[One]\r\nName=a b\r\nCount=42\r\n\r\n[Two]\r\nFlag=1\r\n\r\n");
    const TIniReader r(w.Text());
    EXPECT_EQ(r.ReadString("One", "Name", ""), "a b");
    EXPECT_EQ(r.ReadInteger("One", "Count", 0), 42);
    EXPECT_TRUE(r.ReadBool("Two", "Flag", false));
    EXPECT_EQ(r.ReadString("Two", "Name", "-"), "-");
}

// A settings text comes from any project file, so one with a great many keys must read in time near their number,
// not its square: as quick, within a margin, as lines split and put into a std::map by upper-case name.
TEST(IniReader, ManyKeysReadAboutAsQuicklyAsThroughAMap) {
    constexpr int count = 40000;
    auto name = [](int i) {
        char text[16];
        std::snprintf(text, sizeof text, "Flash%06d", i);
        return std::string(text);
    };
    std::string text = "[FlashFiles]\r\n";
    for (int i = 0; i < count; ++i) {
        text += name(i) + "=" + std::to_string(i) + "\r\n";
    }
    const double map = BestSeconds(3, [&] {
        TStringList lines;
        lines.SetText(text);
        std::map<std::string, std::string> values;
        for (const auto& line : lines.Lines) {
            const std::size_t eq = line.find('=');
            if (eq != std::string::npos) {
                values[UpperCase(line.substr(0, eq))] = line.substr(eq + 1);
            }
        }
        int found = 0;
        for (int i = 0; i < count; ++i) {
            found += values.count(UpperCase(name(i)));
        }
        ASSERT_EQ(found, count);
    });
    const double ini = BestSeconds(3, [&] {
        const TIniReader reader(text);
        int found = 0;
        for (int i = 0; i < count; ++i) {
            found += reader.ReadInteger("flashfiles", name(i), -1) == i;
        }
        ASSERT_EQ(found, count);
    });
    std::printf("settings reader / map = %.2f\n", ini / map);
    EXPECT_LT(ini, map * 20);
}

// Nor may a long section name with a great many keys fill the memory: each name is kept once, as in a std::map of
// sections, not once for each key. The heap in use beside such a map's, which takes about as much.
TEST(IniReader, ALongSectionNameIsKeptOnceForAllItsKeys) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's heap is not the C library's";
#endif
    constexpr int count = 20000;
    std::string text = "[" + std::string(8192, 'S') + "]\r\n";
    for (int i = 0; i < count; ++i) {
        text += 'k';
        text += std::to_string(i);
        text += "=v\r\n";
    }
    const auto heapFor = [](auto make) {
        const std::size_t before = mallinfo2().uordblks;
        const auto made = make();
        return mallinfo2().uordblks - before;
    };
    const std::size_t map = heapFor([&] {
        std::map<std::string, std::map<std::string, std::string>> sections;
        auto& keys = sections[std::string(8192, 'S')];
        for (int i = 0; i < count; ++i) {
            std::string key(1, 'k');
            key += std::to_string(i);
            keys.emplace(std::move(key), "v");
        }
        return sections;
    });
    const std::size_t ini = heapFor([&] { return std::make_unique<TIniReader>(text); });
    std::printf("settings reader / map: %.2f of the heap\n", double(ini) / double(map));
    EXPECT_LT(ini, map * 3);
    EXPECT_EQ(TIniReader(text).ReadString(std::string(8192, 's'), "K19999", ""), "v");
}
