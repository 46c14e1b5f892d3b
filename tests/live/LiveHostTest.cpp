/*
 * The host's decisions that need no real window are checked here with plain values: reading the
 * command line, turning a page path into an address, placing views, finding a covered monitor,
 * reading a background colour and spacing out restarts. Most tests walk a table of inputs and
 * expected results, where an empty optional or a null pointer stands for refusal or no match. Only
 * the recovery policy keeps state between calls, so its failures must be reported in time order.
 */
#include "live/LiveHost.h"

#include <gtest/gtest.h>

using namespace tessary::live;

namespace {

TEST(LiveHost, CommandLine) {
    // No argument at all means Show. A switch must match exactly, case included, and stand alone:
    // two valid switches together are refused rather than one of them winning.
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
        // The arguments are wide strings, which a narrow message can't print directly, so a
        // failure shows just their number.
        EXPECT_EQ(ParseLiveCommand(c.Args), c.Expected) << c.Args.size();
    }
}

TEST(LiveHost, PageAddressOnTheMappedHost) {
    // The trailing delimiter matters for the folder whose name merely begins the same way: "Zizid
    // Averovozos Other" has a space where the delimiter should be, so it is outside.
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
        // Each wide character is cut down to a char, which garbles non-ASCII names; the result is
        // used only in failure messages.
        std::string page(c.Page.begin(), c.Page.end());
        if (c.Expected) {
            // Stops the test before an empty result is dereferenced below.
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
    // U+1F600 needs two units where wchar_t has 16 bits, D83D and then DE00, and one unit where it
    // has 32. Both forms must give the same four UTF-8 bytes, F0 9F 98 80.
    text += static_cast<wchar_t>(sizeof(wchar_t) == 2 ? 0xD83D : 0x1F600);
    if (sizeof(wchar_t) == 2) {
        text += static_cast<wchar_t>(0xDE00);
    }
    EXPECT_EQ(PercentEncode(text), "a%F0%9F%98%80");
    // Half of a pair has no valid UTF-8 form, so it is replaced by U+FFFD, whose bytes are EF BF
    // BD.
    EXPECT_EQ(PercentEncode(std::wstring(1, static_cast<wchar_t>(0xDC00))), "%EF%BF%BD"); // a lone surrogate
}

TEST(LiveHost, ViewsAreMonitorsRelativeToTheParent) {
    // The parent spans the virtual screen, which starts left of the primary monitor here.
    TRect parent{-1280, 0, 1920, 1080};
    std::vector<TRect> monitors{{0, 0, 1920, 1080}, {-1280, 56, 0, 1080}};
    // The parent's left and top are subtracted from each monitor, and the order is kept. With left
    // at -1280, the primary's 0 to 1920 becomes 1280 to 3200, and the other monitor's -1280 to 0
    // becomes 0 to 1280.
    std::vector<TRect> expected{{1280, 0, 3200, 1080}, {0, 56, 1280, 1080}};
    EXPECT_EQ(ViewBounds(parent, monitors), expected);
}

TEST(LiveHost, OnlyTheForegroundWindowCoversAndNeverTheShells) {
    const std::vector<TRect> monitors{{0, 0, 1920, 1080}, {1920, 0, 3200, 1024}};
    // Flags that aren't set here keep the defaults of TForegroundWindow.
    const auto window = [](std::wstring cls, TRect bounds, bool maximised, std::size_t monitor) {
        TForegroundWindow w;
        w.Class = std::move(cls);
        w.Bounds = bounds;
        w.Maximised = maximised;
        w.Monitor = monitor;
        return std::optional<TForegroundWindow>(w);
    };
    const TRect full{0, 0, 1920, 1080};
    // The window is taken by value, so each case changes its own copy. It must hold a value, since
    // change gets the dereferenced optional.
    const auto with = [](std::optional<TForegroundWindow> w, auto change) {
        change(*w);
        return w;
    };
    // A window covers its monitor when it is maximised or its bounds contain the whole monitor.
    // The maximised one ends at 984 of 1024 and still counts, while an unmaximised one ending at
    // 1079 of 1080 does not. The excluded windows would all cover by size, so only their class or
    // flag can rule them out. Monitor 5 is past the end of the two-entry list and must give no
    // match.
    const struct {
        const char* Name;
        std::optional<TForegroundWindow> Foreground;
        // An index into monitors, not a yes or no.
        std::optional<std::size_t> Covered;
    } cases[] = {
        {"no foreground window", std::nullopt, std::nullopt},
        {"an ordinary window", window(L"Notepad", {100, 100, 800, 600}, false, 0), std::nullopt},
        {"maximised on the second", window(L"Notepad", {1920, 0, 3200, 984}, true, 1), 1},
        {"full screen on the primary", window(L"Game", full, false, 0), 0},
        {"larger than the primary", window(L"Game", {-8, -8, 1928, 1088}, false, 0), 0},
        {"almost full screen", window(L"Game", {0, 0, 1920, 1079}, false, 0), std::nullopt},
        // The shell's own windows and the widgets fill a monitor without hiding the wallpaper.
        {"the desktop itself", window(L"Progman", full, false, 0), std::nullopt},
        {"the desktop's WorkerW", window(L"WorkerW", full, false, 0), std::nullopt},
        {"the taskbar", window(L"Shell_TrayWnd", full, false, 0), std::nullopt},
        {"the second taskbar", window(L"Shell_SecondaryTrayWnd", {1920, 0, 3200, 1024}, false, 1), std::nullopt},
        {"the widgets board", window(L"WindowsDashboard", full, true, 0), std::nullopt},
        {"a XAML island of the shell", window(L"XamlExplorerHostIslandWindow", full, false, 0), std::nullopt},
        {"the start menu", window(L"Windows.UI.Core.CoreWindow", full, false, 0), std::nullopt},
        {"cloaked", with(window(L"App", full, true, 0), [](TForegroundWindow& w) { w.Cloaked = true; }), std::nullopt},
        {"a tool window", with(window(L"Tool", full, false, 0), [](TForegroundWindow& w) { w.ToolWindow = true; }),
         std::nullopt},
        {"minimised", with(window(L"App", full, true, 0), [](TForegroundWindow& w) { w.Minimised = true; }),
         std::nullopt},
        {"our own window", with(window(L"TessaryLiveView", full, false, 0), [](TForegroundWindow& w) { w.Ours = true; }),
         std::nullopt},
        {"on no monitor we know", window(L"App", full, true, 5), std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CoveredMonitor(monitors, c.Foreground), c.Covered) << c.Name;
    }
}

TEST(LiveHost, TheWindowTakesThePagesBackgroundColour) {
    // The result has the byte order of a Windows COLORREF, with red lowest: 20, 30, 40 in the page
    // becomes 0x403020. The attribute is found although the tag starts on a later line and has
    // other attributes.
    EXPECT_EQ(PageBackgroundColour("<html>\n<body bgcolor=\"#203040\" leftmargin=\"0\">"), 0x403020u);
    // Hex digits may mix upper and lower case.
    EXPECT_EQ(PageBackgroundColour("<body bgcolor=\"#FFfF00\">"), 0x00FFFFu);
    EXPECT_FALSE(PageBackgroundColour("<body>"));
    EXPECT_FALSE(PageBackgroundColour("<body bgcolor=\"#20304\""));  // cut short
    EXPECT_FALSE(PageBackgroundColour("<body bgcolor=\"#20304g\">")); // not hex
}

TEST(LiveHost, RecoveryBacksOffAndGivesUpAfterTooManyFailures) {
    TRecoveryPolicy policy;
    std::vector<std::optional<std::int64_t>> pauses;
    // The loop runs once more than Limit, so the last call is the one that must give up.
    for (int i = 0; i <= TRecoveryPolicy::Limit; ++i) {
        pauses.push_back(policy.Failed(i * 1000));
    }
    // Each pause is four times the one before, from 1000 up to 256000 milliseconds. The failures
    // come only a second apart, so they all add up.
    EXPECT_EQ(pauses, (std::vector<std::optional<std::int64_t>>{1000, 4000, 16000, 64000, 256000, std::nullopt}));

    // Failures far apart never add up to the limit.
    TRecoveryPolicy rare;
    for (int i = 0; i < 3 * TRecoveryPolicy::Limit; ++i) {
        // The failures are exactly one window apart, so this also fixes the boundary: the earlier
        // failure no longer counts, and each pause is the first one, 1000.
        EXPECT_EQ(rare.Failed(i * TRecoveryPolicy::WindowMilliseconds), 1000) << i;
    }
}

} // namespace
