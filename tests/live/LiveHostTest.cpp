#include "live/LiveHost.h"

#include <gtest/gtest.h>

using namespace tessary::live;

namespace {

TEST(LiveHost, CommandLine) {
    struct {
        std::vector<std::wstring> Args;
        TLiveCommand Expected;
    } cases[] = {
        {{}, TLiveCommand::Show},
        {{L"--quit"}, TLiveCommand::Quit},
        {{L"--check"}, TLiveCommand::Check},
        {{L"--check", L"--quit"}, TLiveCommand::Invalid},
        {{L"--Quit"}, TLiveCommand::Invalid},
        {{L"page.html"}, TLiveCommand::Invalid},
        {{L""}, TLiveCommand::Invalid},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseLiveCommand(c.Args), c.Expected) << c.Args.size();
    }
}

TEST(LiveHost, PageAddressOnTheMappedHost) {
    const std::wstring base = L"C:\\Users\\Ann\\Documents\\Zizid Averovozos\\";
    struct {
        std::wstring Page;
        const wchar_t* Expected; // nullptr: refused
    } cases[] = {
        {base + L"Sea Waves\\Sea Waves.html", L"https://wallpapers.tessary.example/Sea%20Waves/Sea%20Waves.html"},
        // Windows paths ignore case; the page keeps its own spelling.
        {L"c:\\users\\ann\\documents\\zizid averovozos\\A\\a.html", L"https://wallpapers.tessary.example/A/a.html"},
        {base + L"Caf\u00e9 #1 & 50%\\x.html",
         L"https://wallpapers.tessary.example/Caf%C3%A9%20%231%20%26%2050%25/x.html"},
        {base + L"\u65e5\u672c\\p.html", L"https://wallpapers.tessary.example/%E6%97%A5%E6%9C%AC/p.html"},
        {base + L"a?b=c\\p.html", L"https://wallpapers.tessary.example/a%3Fb%3Dc/p.html"},
        {base + L"page.html", L"https://wallpapers.tessary.example/page.html"},
        // Outside the mapped folder, or climbing out of it.
        {L"C:\\Users\\Ann\\Documents\\Zizid Averovozos Other\\x\\p.html", nullptr},
        {L"D:\\elsewhere\\p.html", nullptr},
        {base + L"..\\..\\secret.html", nullptr},
        {base + L"a\\..\\..\\p.html", nullptr},
        {base + L"a\\\\p.html", nullptr},
        {base + L"a\\", nullptr},
        {base, nullptr},
        {L"", nullptr},
    };
    for (const auto& c : cases) {
        auto url = PageUrl(base, c.Page);
        std::string page(c.Page.begin(), c.Page.end());
        if (c.Expected) {
            ASSERT_TRUE(url) << page;
            EXPECT_EQ(*url, c.Expected) << page;
        } else {
            EXPECT_FALSE(url) << page;
        }
    }
    // The base folder given without its trailing delimiter.
    EXPECT_EQ(PageUrl(L"C:\\Base", L"C:\\Base\\T\\T.html").value_or(L""),
              L"https://wallpapers.tessary.example/T/T.html");
    EXPECT_FALSE(PageUrl(L"", L"C:\\Base\\T\\T.html"));
}

TEST(LiveHost, NonBmpCharactersAreEncodedWhole) {
    std::wstring text = L"a";
    text += static_cast<wchar_t>(sizeof(wchar_t) == 2 ? 0xD83D : 0x1F600);
    if (sizeof(wchar_t) == 2) {
        text += static_cast<wchar_t>(0xDE00);
    }
    EXPECT_EQ(PercentEncode(text), "a%F0%9F%98%80");
    EXPECT_EQ(PercentEncode(std::wstring(1, static_cast<wchar_t>(0xDC00))), "%EF%BF%BD"); // a lone surrogate
}

TEST(LiveHost, ViewsAreMonitorsRelativeToTheParent) {
    // The parent spans the virtual screen, which starts left of the primary monitor here.
    TRect parent{-1280, 0, 1920, 1080};
    std::vector<TRect> monitors{{0, 0, 1920, 1080}, {-1280, 56, 0, 1080}};
    std::vector<TRect> expected{{1280, 0, 3200, 1080}, {0, 56, 1280, 1080}};
    EXPECT_EQ(ViewBounds(parent, monitors), expected);
}

TEST(LiveHost, CoveredMonitors) {
    TRect primary{0, 0, 1920, 1080};
    TRect second{1920, 0, 3200, 1024};
    struct {
        const char* Name;
        std::vector<TOtherWindow> Windows;
        bool Primary, Second;
    } cases[] = {
        {"nothing open", {}, false, false},
        {"an ordinary window", {{{100, 100, 800, 600}, false, 0}}, false, false},
        {"maximised on the second", {{{1920, 0, 3200, 984}, true, 1}}, false, true},
        {"full screen on the primary", {{{0, 0, 1920, 1080}, false, 0}}, true, false},
        {"larger than the primary", {{{-8, -8, 1928, 1088}, false, 0}}, true, false},
        {"spanning both", {{{0, 0, 3200, 1080}, false, 0}}, true, true},
        {"almost full screen", {{{0, 0, 1920, 1079}, false, 0}}, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MonitorCovered(primary, 0, c.Windows), c.Primary) << c.Name;
        EXPECT_EQ(MonitorCovered(second, 1, c.Windows), c.Second) << c.Name;
    }
}

} // namespace
