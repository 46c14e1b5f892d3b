// The live wallpaper's side of the install and the uninstall, with the machine's side recorded: the host and the
// Ruffle files in the base folder, the Live key, the Run value, the host's --check answer and the desktop colour.
#include "installer/LiveWallpaper.h"
#include "core/DecompileUnit.h"
#include "core/Exceptions.h"
#include "core/FileSystem.h"
#include "installer/InstallSequence.h"
#include "installer/SilentInstall.h"
#include "installer/Uninstall.h"

#include "InstallerTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace tessary;
using namespace tessary::test;

namespace {

class LiveWallpaper : public TInstallFixture {
protected:
    TRecordingLiveSystem live;

    void SetUp() override { system.LiveSystem = &live; }

    TInstallResult Install(const std::string& title, const TLiveFileBytes& files = SampleLiveFiles,
                           std::optional<std::string> manifest = {}) {
        const TProject project = SampleProject(title, "a.swf");
        return Check(RunInstallSequence(project, Package(project, files, std::move(manifest)), documents.Path() + "/",
                                        services));
    }
    int Uninstall(const std::string& title) {
        const int code =
            RunUninstall(Folder(title) + "/" + UninstallerFileName, nullptr, "", MachineOf(desktop, system));
        system.CarryOutRemovals();
        return code;
    }
    std::string Page(const std::string& title) const { return Folder(title) + "/" + title + ".htm"; }
    std::string Host() const { return Base() + "/TessaryLive.exe"; }
};

} // namespace

TEST_F(LiveWallpaper, ActiveDesktopAndTheHostsAnswerDecideWhatTheUserGets) {
    enum class TDesktop { Works, Missing, CallsFail };
    struct Case {
        TDesktop Desktop;
        int Check;
        TLiveOutcome::TKind Kind;
        bool Throws;      // EWallpaperNotApplied, as without the live wallpaper
        bool Warns;       // the Active Desktop warning box
        bool Colour;      // the background colour made the desktop's
        const char* Text; // what the finish page and the log say
    };
    using K = TLiveOutcome::TKind;
    const char* plays = LivePlayingMessage;
    const std::string noRuntime = "The moving wallpaper cannot be shown, because the Microsoft Edge WebView2 Runtime "
                                  "is not installed.";
    const std::string noDesktop =
        "The moving wallpaper cannot be shown, because Setup could not find the desktop to play it on.";
    const std::string colour = " Your desktop shows the wallpaper's background colour instead.";
    const Case cases[] = {
        {TDesktop::Works, 0, K::Playing, false, false, false, plays},
        {TDesktop::Works, 2, K::NoWebView2, false, false, false, ""},
        {TDesktop::Works, 3, K::NoDesktop, false, false, false, ""},
        {TDesktop::Missing, 0, K::Playing, false, false, false, plays},
        {TDesktop::Missing, 2, K::NoWebView2, true, false, true, ""},
        {TDesktop::Missing, 3, K::NoDesktop, true, false, true, ""},
        {TDesktop::CallsFail, 0, K::Playing, false, false, false, plays},
        {TDesktop::CallsFail, 2, K::NoWebView2, false, true, true, ""},
        {TDesktop::CallsFail, 3, K::NoDesktop, false, true, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "desktop " << int(c.Desktop) << ", check " << c.Check);
        TempDir docs;
        TRecordingActiveDesktop shell;
        TRecordingInstallServices recording(shell);
        TRecordingLiveSystem machine;
        recording.System.LiveSystem = &machine;
        machine.Check = c.Check;
        shell.CreateResult = c.Desktop == TDesktop::Missing ? THResult(0x80040154) : 0;
        shell.SetWallpaperResult = c.Desktop == TDesktop::CallsFail ? THResult(0x80004001) : 0;
        const TProject project = SampleProject("Sea", "a.swf");
        const std::string file =
            BuildInstaller(scratch, scratch / "live.exe", project, std::nullopt, false, SampleLiveFiles);
        TFileStream in(file, TFileStream::Mode::OpenReadShared);
        Check(in.Status());
        TDecompileStream package;
        Check(package.Decompile(in));
        const bool threw = RunInstallSequence(project, package, docs.Path() + "/", recording).Kind() ==
                           TFailureKind::WallpaperNotApplied;
        const std::string base = docs / WallpaperBaseFolder;
        const std::string host = base + "/TessaryLive.exe";
        EXPECT_EQ(threw, c.Throws);
        EXPECT_EQ(recording.Warnings.size(), c.Warns ? 1u : 0u);
        ASSERT_EQ(recording.LiveResults.size(), 1u);
        const TLiveOutcome& outcome = recording.LiveResults[0];
        EXPECT_EQ(outcome.Kind, c.Kind);
        EXPECT_EQ(outcome.DesktopColourSet, c.Colour);
        EXPECT_EQ(machine.DesktopColour,
                  c.Colour ? std::optional<std::uint32_t>(project.BackgroundColor) : std::nullopt);
        const std::string reason = c.Check == 2 ? noRuntime : noDesktop;
        EXPECT_EQ(LiveOutcomeText(outcome), *c.Text ? c.Text : reason + (c.Colour ? colour : ""));
        // Whatever the answer, the files are in place and the page is named; only a host that plays is started.
        EXPECT_EQ(ReadFileText(host), "MZ live host");
        EXPECT_EQ(ReadFileText(base + "/ruffle/ruffle.js"), "window.RufflePlayer = {};");
        EXPECT_EQ(machine.Page, base + "/Sea/Sea.htm");
        std::vector<std::string> calls{"--check " + host};
        if (c.Check == 0) {
            calls.push_back("start " + host);
        }
        EXPECT_EQ(machine.Calls, calls);
        EXPECT_EQ(machine.RunValue, c.Check == 0 ? std::optional<std::string>("\"" + host + "\"") : std::nullopt);
    }
}

TEST_F(LiveWallpaper, ARunValueThatCannotBeWrittenLeavesTheInstallStandingAndSaysWhy) {
    live.RunValueRefused = "Access is denied";
    const TInstallResult result = Install("Sea");
    EXPECT_EQ(result.Live.Kind, TLiveOutcome::TKind::Failed);
    EXPECT_EQ(LiveOutcomeText(result.Live),
              LiveNotShownMessage("Setup could not make its player start with Windows: Access is denied"));
    // Not started, the page shown by Active Desktop as before, and the install kept for its uninstaller.
    EXPECT_EQ(live.Calls, std::vector<std::string>{"--check " + Host()});
    EXPECT_FALSE(live.RunValue.has_value());
    EXPECT_TRUE(result.WallpaperSet);
    EXPECT_TRUE(FileExists(Page("Sea")));
    EXPECT_TRUE(FileExists(Folder("Sea") + "/" + UninstallerFileName));
}

TEST_F(LiveWallpaper, TheFilesAreWrittenOnceAndARunningHostIsStoppedBeforeItIsReplaced) {
    Install("Sea");
    live.Calls.clear();
    const auto written = std::filesystem::last_write_time(Base() + "/ruffle/ruffle.js");
    WriteFileText(Base() + "/ruffle/LICENSE_MIT", "changed by hand");
    Install("Sky");
    // The same host and script stay as they are; the changed file is written again.
    EXPECT_EQ(std::filesystem::last_write_time(Base() + "/ruffle/ruffle.js"), written);
    EXPECT_EQ(ReadFileText(Base() + "/ruffle/LICENSE_MIT"), "MIT licence");
    EXPECT_EQ(live.Calls, (std::vector<std::string>{"--check " + Host(), "start " + Host()}));

    // A newer host: the running one is asked to quit first, then replaced.
    live.Calls.clear();
    TLiveFileBytes newer = SampleLiveFiles;
    newer[0].second = "MZ newer live host";
    Install("Sun", newer);
    EXPECT_EQ(live.Calls, (std::vector<std::string>{"--quit " + Host(), "--check " + Host(), "start " + Host()}));
    EXPECT_EQ(ReadFileText(Host()), "MZ newer live host");
    const std::vector<std::string> leftovers = ListFolder(Base());
    EXPECT_EQ(leftovers, (std::vector<std::string>{"Sea", "Sky", "Sun", "TessaryLive.exe", "ruffle"}));
}

TEST_F(LiveWallpaper, ThePageIsTheNewestAndTheHistoryKeepsTheOthersOldestFirst) {
    Install("Sea");
    Install("Sky");
    Install("Sun");
    EXPECT_EQ(live.Page, Page("Sun"));
    EXPECT_EQ(live.History, (std::vector<std::string>{Page("Sea"), Page("Sky")}));
    Install("Sea"); // again: shown, and out of the history
    EXPECT_EQ(live.Page, Page("Sea"));
    EXPECT_EQ(live.History, (std::vector<std::string>{Page("Sky"), Page("Sun")}));
}

TEST_F(LiveWallpaper, UninstallSwitchesToTheNewestLeftAndTakesTheHostAwayWithTheLast) {
    Install("Sea");
    Install("Sky");
    Install("Sun");
    live.Calls.clear();

    // The shown one goes: the newest still there is shown, and the running host told to re-read.
    EXPECT_EQ(Uninstall("Sun"), ExitInstalled);
    EXPECT_EQ(live.Page, Page("Sky"));
    EXPECT_EQ(live.History, std::vector<std::string>{Page("Sea")});
    EXPECT_EQ(live.Calls, std::vector<std::string>{"start " + Host()});
    EXPECT_TRUE(FileExists(Host()));

    // One that is not shown goes: the page stays.
    EXPECT_EQ(Uninstall("Sea"), ExitInstalled);
    EXPECT_EQ(live.Page, Page("Sky"));
    EXPECT_TRUE(live.History.empty());

    // The last: the host quits, and the host, the Ruffle files, the Run value and the Live key go; so does the
    // base folder.
    live.Calls.clear();
    EXPECT_EQ(Uninstall("Sky"), ExitInstalled);
    EXPECT_EQ(live.Calls, std::vector<std::string>{"--quit " + Host()});
    EXPECT_FALSE(live.RunValue.has_value());
    EXPECT_FALSE(live.LiveKey);
    EXPECT_FALSE(std::filesystem::exists(Base()));
}

TEST_F(LiveWallpaper, TheLastUninstallPutsBackTheDesktopColourTheFirstInstallReplaced) {
    // Neither Active Desktop nor the live wallpaper shows the movie: each install makes its colour the desktop's.
    desktop.SetWallpaperResult = THResult(0x80004001);
    live.Check = LiveExitNoRuntime;
    const std::uint32_t original = live.SystemColour;
    Install("Sea");
    EXPECT_NE(live.SystemColour, original);
    Install("Sky"); // keeps the colour from before the first install, not the first's
    EXPECT_EQ(Uninstall("Sky"), ExitInstalled);
    EXPECT_NE(live.SystemColour, original); // one wallpaper is left
    EXPECT_EQ(Uninstall("Sea"), ExitInstalled);
    EXPECT_EQ(live.SystemColour, original);
    EXPECT_FALSE(live.LiveKey);

    // A colour is put back only when an install replaced one.
    desktop.SetWallpaperResult = 0;
    Install("Sun");
    live.SystemColour = 0x123456u; // the user's own choice since
    EXPECT_EQ(Uninstall("Sun"), ExitInstalled);
    EXPECT_EQ(live.SystemColour, 0x123456u);
}

TEST_F(LiveWallpaper, AWallpaperRemovedByHandIsSkippedWhenTheShownOneGoes) {
    Install("Sea");
    Install("Sky");
    Install("Sun");
    std::filesystem::remove_all(Folder("Sky")); // gone without its uninstaller
    EXPECT_EQ(Uninstall("Sun"), ExitInstalled);
    EXPECT_EQ(live.Page, Page("Sea"));
    EXPECT_TRUE(live.History.empty());
}

// The Live key is the user's to change: a page or history entry that is not a wallpaper of ours is passed over as
// if it were not there, and the last wallpaper's uninstall still takes the host away.
TEST_F(LiveWallpaper, PagesOutsideTheBaseFolderAreNeverFollowed) {
    TempDir elsewhere;
    WriteFileText(elsewhere / "page.htm", "outside");
    std::filesystem::create_directories(documents / "Other");
    WriteFileText(documents / "Other/Other.htm", "beside the base folder");
    const std::string outside[] = {
        elsewhere / "page.htm",                                  // another folder entirely
        documents / "Other/Other.htm",                           // beside the base folder
        Base() + "/../Other/Other.htm",                          // into the base folder and out again
        Base() + "/notes.txt",                                   // in the base folder, not in a wallpaper's
        Base() + "/Sea/../../Other/Other.htm",                   // out of a wallpaper's folder
    };
    for (const bool asHistory : {false, true}) {
        for (const std::string& page : outside) {
            SCOPED_TRACE(page + (asHistory ? " in the history" : " as the page"));
            Install("Sea");
            WriteFileText(Base() + "/notes.txt", "mine");
            if (asHistory) {
                live.History = {page};
            } else {
                live.Page = page;
                live.History = {Page("Sea")};
            }
            live.Calls.clear();
            EXPECT_EQ(Uninstall("Sea"), ExitInstalled);
            EXPECT_EQ(live.Calls, std::vector<std::string>{"--quit " + Host()});
            EXPECT_FALSE(live.LiveKey);
            EXPECT_FALSE(live.RunValue.has_value());
            EXPECT_EQ(ListFolder(Base()), std::vector<std::string>{"notes.txt"});
            EXPECT_EQ(ReadFileText(elsewhere / "page.htm"), "outside");
            std::filesystem::remove_all(Base());
        }
    }

    // A wallpaper of ours in the history is still followed beside them; the other value stays where it was, unused.
    Install("Sea");
    Install("Sky");
    live.History = {Page("Sea"), elsewhere / "page.htm"};
    EXPECT_EQ(Uninstall("Sky"), ExitInstalled);
    EXPECT_EQ(live.Page, Page("Sea"));
    EXPECT_TRUE(live.History.empty());
}

TEST_F(LiveWallpaper, InstallersWithoutLiveFilesAndMachinesWithoutTheLiveSideChangeNothing) {
    Install("Sea", {});
    EXPECT_EQ(ListFolder(Base()), std::vector<std::string>{"Sea"});
    EXPECT_TRUE(live.Calls.empty());
    EXPECT_FALSE(live.LiveKey);
    EXPECT_TRUE(services.LiveResults.empty());

    system.LiveSystem = nullptr; // the system offers no live side: the live entries are left alone
    Install("Sky");
    EXPECT_EQ(ListFolder(Base()), (std::vector<std::string>{"Sea", "Sky"}));
    EXPECT_TRUE(
        Check(ParseUninstallRecord(ReadFileText(Folder("Sky") + "/" + UninstallRecordFileName))).LiveFiles.empty());
}

TEST_F(LiveWallpaper, ADamagedListOfLiveFilesRefusesTheInstallBeforeAnythingIsWritten) {
    for (const char* manifest :
         {"TessaryLive.exe\n../../evil.exe\nruffle/LICENSE_MIT\n", "TessaryLive.exe\nC:/evil.exe\nruffle/LICENSE_MIT\n",
          "TessaryLive.exe\n/evil.exe\nruffle/LICENSE_MIT\n",
          "TessaryLive.exe\nruffle/ruffle.js\nruffle/LICENSE_MIT\nruffle/more.js\n"}) {
        SCOPED_TRACE(manifest);
        EXPECT_THROW(Install("Sea", SampleLiveFiles, std::string(manifest)), Exception);
        EXPECT_FALSE(std::filesystem::exists(Base()));
        EXPECT_FALSE(std::filesystem::exists(documents / "evil.exe"));
        EXPECT_FALSE(live.LiveKey);
    }
}

TEST_F(LiveWallpaper, TheRecordKeepsTheLiveFilesAndDropsPathsThatAreNotThePlayers) {
    TUninstallRecord record;
    record.Key = "Tessary-Sea";
    record.Title = "Sea";
    record.LiveFiles = {"TessaryLive.exe", "ruffle/ruffle.js", "ruffle/sub/core.js"};
    EXPECT_EQ(Check(ParseUninstallRecord(UninstallRecordText(record))).LiveFiles, record.LiveFiles);
    for (const char* bad : {"../../Windows/x.dll", "C:\\x.dll", "/etc/x", "Sky/Uninstall.ini", "Sky/Sky.htm",
                            "notes.txt", "ruffle/../Sky/Sky.htm", "ruffle", "Sky/TessaryLive.exe"}) {
        record.LiveFiles = {"TessaryLive.exe", bad, "ruffle/ruffle.js"};
        EXPECT_EQ(Check(ParseUninstallRecord(UninstallRecordText(record))).LiveFiles,
                  (std::vector<std::string>{"TessaryLive.exe", "ruffle/ruffle.js"}))
            << bad;
    }
}

// A record changed by hand or by another program: the uninstall takes away its own wallpaper and nothing of another
// wallpaper's, the user's or another program's.
TEST_F(LiveWallpaper, AChangedRecordReachesNoOtherWallpaperFileOrProgram) {
    struct Case {
        const char* Name;
        const char* Section; // appended to the record; its [Live] replaces the one written
    };
    const Case cases[] = {
        {"another wallpaper's record", "[Live]\r\nCount=2\r\nFile0=TessaryLive.exe\r\nFile1=Sea/Uninstall.ini\r\n"},
        {"another wallpaper's movie", "[Live]\r\nCount=2\r\nFile0=TessaryLive.exe\r\nFile1=Sea/Wallpaper.swf\r\n"},
        {"a file of the user's", "[Live]\r\nCount=2\r\nFile0=TessaryLive.exe\r\nFile1=notes.txt\r\n"},
        {"another program's key", "[Uninstall]\r\nKey=OtherApp\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Install("Sea");
        Install("Sky");
        WriteFileText(Base() + "/notes.txt", "mine");
        system.Registrations["OtherApp"] = {{"DisplayName", "Other App", 0, false}};
        const std::string recordPath = Folder("Sky") + "/" + UninstallRecordFileName;
        std::string text = ReadFileText(recordPath);
        if (std::string(c.Section).starts_with("[Live]")) {
            text = text.substr(0, text.find("[Live]"));
        }
        WriteFileText(recordPath, text + c.Section);
        const std::vector<std::string> sea = ListFolder(Folder("Sea"));
        ASSERT_EQ(sea.size(), 4u);

        EXPECT_EQ(Uninstall("Sky"), ExitInstalled);
        EXPECT_FALSE(std::filesystem::exists(Folder("Sky")));
        EXPECT_EQ(ListFolder(Folder("Sea")), sea);
        EXPECT_EQ(ReadFileText(Base() + "/notes.txt"), "mine");
        EXPECT_EQ(system.Registrations.count("OtherApp"), 1u);
        EXPECT_EQ(system.Registrations.count("Tessary-Sky"), 0u); // its own entry is not left behind
        EXPECT_EQ(system.Registrations.count("Tessary-Sea"), 1u);
        EXPECT_EQ(Uninstall("Sea"), ExitInstalled);
        EXPECT_EQ(ListFolder(Base()), std::vector<std::string>{"notes.txt"});
        std::filesystem::remove_all(Base());
        system.Registrations.clear();
        system.Removals.clear();
    }
}

TEST(LiveWallpaperSilent, ActiveDesktopMissingWithTheHostPlayingIsSuccess) {
    TempDir packages;
    TScratchUser user;
    TSystemInfo info;
    TRecordingActiveDesktop desktop;
    TRecordingUninstallSystem system;
    TRecordingLiveSystem live;
    system.LiveSystem = &live;
    desktop.CreateResult = THResult(0x80040154);
    const std::string exe = BuildInstaller(packages, packages / "setup.exe", SampleProject("Sea", "a.swf"),
                                           std::nullopt, false, SampleLiveFiles);
    const std::string log = packages / "setup.log";
    EXPECT_EQ(RunSilentInstall(exe, log, info, MachineOf(desktop, system)), ExitInstalled);
    TStringList lines;
    lines.SetText(ReadFileText(log));
    EXPECT_NE(std::find(lines.Lines.begin(), lines.Lines.end(), std::string("Live wallpaper: ") + LivePlayingMessage),
              lines.Lines.end())
        << ReadFileText(log);

    // The host cannot play: the reason is in the log and the exit code is the failure's, as without the host.
    live.Check = LiveExitNoRuntime;
    EXPECT_EQ(RunSilentInstall(exe, log, info, MachineOf(desktop, system)), ExitFailed);
    lines.SetText(ReadFileText(log));
    EXPECT_NE(std::find(lines.Lines.begin(), lines.Lines.end(),
                        "Live wallpaper: The moving wallpaper cannot be shown, because the Microsoft Edge WebView2 "
                        "Runtime is not installed. Your desktop shows the wallpaper's background colour instead."),
              lines.Lines.end())
        << ReadFileText(log);
}

TEST_F(LiveWallpaper, AStepThatFailsOnAVeryLongPathLeavesNoFolderTreeBehind) {
    // Deeper than the system's longest path: the folders near the top can be made, the ones further down cannot.
    std::string deep = "ruffle";
    for (int level = 0; level < 20; ++level) {
        deep += "/" + std::string(240, char('a' + level));
    }
    const TLiveFileBytes files = {
        {"TessaryLive.exe", "MZ live host"}, {"ruffle/ruffle.js", "window.RufflePlayer = {};"}, {deep + "/x.js", "x"}};
    const TInstallResult result = Install("Sea", files);
    EXPECT_EQ(result.Live.Kind, TLiveOutcome::TKind::Failed);
    // The wallpaper stands; of the player nothing is left, neither its files nor its folders.
    EXPECT_TRUE(FileExists(Page("Sea")));
    EXPECT_EQ(ListFolder(Base()), std::vector<std::string>{"Sea"});
}
