/*
 * Takes the unattended install from its command-line text to its exit code. The first tests feed
 * strings to the splitting and parsing functions alone; the others build real installer files in a
 * temporary folder and pass them to RunSilentInstall with a recorded desktop and registry side.
 * Each run is judged by its exit code together with the log, the user's folders or the recorded
 * calls. A run starts the log afresh, so several runs can share one path, but the log has to be
 * read before the next run replaces it.
 */
#include "installer/SilentInstall.h"
#include "core/SystemInfoUnit.h"

#include "InstallerTestSupport.h"

#include <gtest/gtest.h>

using namespace tessary;
using namespace tessary::test;

TEST(SilentCommandLine, SplitsLikeWindowsAndFindsTheTwoSwitches) {
    // Quotes may open in the middle of an argument: they are dropped, and the blank they enclose
    // does not split it. Blanks at either end, or several in a row, add no empty arguments.
    EXPECT_EQ(SplitArguments("  /S   /LOG=\"C:\\My Logs\\setup.log\" extra "),
              (std::vector<std::string>{"/S", "/LOG=C:\\My Logs\\setup.log", "extra"}));
    EXPECT_EQ(SplitArguments("\"/LOG=a b\"\t/s"), (std::vector<std::string>{"/LOG=a b", "/s"}));
    // An empty pair of quotes still counts as one argument, unlike the blanks on the next line,
    // which give none.
    EXPECT_EQ(SplitArguments("\"\""), std::vector<std::string>{""});
    EXPECT_TRUE(SplitArguments("   ").empty());

    TCommandLine c = ParseCommandLine({"/s", "/log=out.txt"});
    EXPECT_TRUE(c.Silent);
    EXPECT_EQ(c.LogFile, "out.txt");
    // The silent switch must match as a whole, in either case: a longer word, a dash or a bare
    // letter does not count. The empty /LOG= at the end does not clear the name given before it.
    c = ParseCommandLine({"/LOG=x.log", "/Silent", "-S", "S", "/LOG="});
    EXPECT_FALSE(c.Silent);
    EXPECT_EQ(c.LogFile, "x.log");
    EXPECT_FALSE(ParseCommandLine({}).Silent);

    // The uninstaller's switches, and the helper that removes it afterwards.
    c = ParseCommandLine(SplitArguments("/uninstall /S"));
    EXPECT_TRUE(c.Uninstall && c.Silent);
    EXPECT_TRUE(c.CleanupHandle.empty());
    // After /CLEANUP= the remaining arguments are taken as paths in their order, even one that
    // looks like a switch. That is why /S lands in CleanupPaths and Silent stays false.
    c = ParseCommandLine(SplitArguments("/CLEANUP=1234 \"C:\\W\\Uninstall.exe\" /S \"C:\\W\""));
    EXPECT_EQ(c.CleanupHandle, "1234");
    EXPECT_EQ(c.CleanupPaths, (std::vector<std::string>{"C:\\W\\Uninstall.exe", "/S", "C:\\W"}));
    EXPECT_FALSE(c.Silent || c.Uninstall);
}

TEST(SilentCommandLine, ArgumentsStartPastTheProgramName) {
    struct Case {
        const char* commandLine;
        const char* arguments;
    } cases[] = {
        {"setup.exe /S", "/S"},
        {"\"C:\\Program Files\\setup.exe\"  \t/S /LOG=x", "/S /LOG=x"},
        // Quotes inside the name, and a blank inside them.
        {"C:\\\"My Files\"\\setup.exe /UNINSTALL", "/UNINSTALL"},
        {"\"C:\\W\\Uninstall.exe\"", ""},
        {"setup.exe", ""},
        {"setup.exe   ", ""},
        {"", ""},
        // A name in the ANSI code page: its bytes above 127 are neither blanks nor the end of the name.
        {"C:\\J\xfcrgen\\setup.exe /S", "/S"},
        {"\xe4\xf6.exe\t\xfc", "\xfc"},
        // An unclosed quote takes the rest as the name.
        {"\"C:\\a b /S", ""},
    };
    for (const auto& c : cases) {
        // Compares the text and not the pointers. The blanks after the name are skipped as well,
        // so "setup.exe   " leaves an empty string and not three blanks.
        EXPECT_STREQ(SkipProgramName(c.commandLine), c.arguments) << c.commandLine;
    }
}

class SilentInstall : public ::testing::Test {
protected:
    TempDir packages; // before the user's own temporary folder takes effect
    TScratchUser user;
    TSystemInfo info;
    TRecordingActiveDesktop desktop;
    TRecordingUninstallSystem system;
    // Initialised from packages, so it must stay declared after it.
    std::string log = packages / "setup.log";

    // Reads the file again at each call, so the lines are those of the latest run that wrote a
    // log.
    TStringList Log() {
        TStringList lines;
        lines.SetText(ReadFileText(log));
        return lines;
    }
};

TEST_F(SilentInstall, InstallsWithoutPausesAndLogsTheProgress) {
    // A Flash video needs a player, so FLVPlayer.swf and swfobject.js are expected beside the page
    // and the movie; an .swf installs without them.
    TProject project = SampleProject("Sea", "a.flv");
    project.ShowLicense = true; // accepted without asking
    project.License.Add("Terms.");
    const std::string exe = BuildInstaller(packages, packages / "setup.exe", project);

    EXPECT_EQ(RunSilentInstall(exe, log, info, MachineOf(desktop, system)), ExitInstalled);
    EXPECT_EQ(ListFolder(user.Wallpaper("Sea")),
              WithUninstaller({"FLVPlayer.swf", "Sea.htm", "Wallpaper.flv", "swfobject.js"}));
    EXPECT_EQ(desktop.Calls.size(), 4u);
    EXPECT_EQ(system.Registrations.count("Tessary-Sea"), 1u);
    const std::string page = user.Wallpaper("Sea") + "/Sea.htm";
    EXPECT_EQ(Log().Lines,
              (std::vector<std::string>{"Installer: " + exe, "Wallpaper: Sea", "Progress: 10%", "Progress: 20%",
                                        "Progress: 50%", "Progress: 80%", "Progress: 100%",
                                        "Folder: " + user.Wallpaper("Sea"), "Page: " + page, "Exit code: 0"}));
    // The installer and the log lie in packages, so anything found here would have been left by
    // the install itself.
    EXPECT_TRUE(ListFolder(user.Temp.Path()).empty());
}

TEST_F(SilentInstall, FailuresGiveANonZeroExitAndTheMessageInTheLog) {
    // The start-up failing: no package, or a damaged one; the log says the installer file is to blame.
    EXPECT_EQ(RunSilentInstall(packages / "nothing.exe", log, info, MachineOf(desktop, system)), ExitFailed);
    // A search from position 0 that must return 0 is a prefix test; the system's own reason
    // follows the prefix and is left open. The error is at index 1, right after the installer's
    // name, because no title could be read.
    EXPECT_EQ(Log()[1].rfind("Error: The installer file is damaged and cannot be used (Cannot open file \"" +
                                 packages / "nothing.exe" + "\". ",
                             0),
              0u)
        << Log()[1];
    EXPECT_EQ(Log().Lines.back(), "Exit code: 1");
    const std::string whole =
        ReadFileText(BuildInstaller(packages, packages / "whole.exe", SampleProject("Sea", "a.swf")));
    WriteFileText(packages / "cut.exe", whole.substr(0, whole.size() - 7));
    EXPECT_EQ(RunSilentInstall(packages / "cut.exe", log, info, MachineOf(desktop, system)), ExitFailed);
    EXPECT_EQ(Log().Lines, (std::vector<std::string>{"Installer: " + packages / "cut.exe",
                                                     "Error: The installer file is damaged and cannot be used (Stream "
                                                     "read error). Please obtain the installer again.",
                                                     "Exit code: 1"}));

    // A hostile title: refused, nothing written, the multi-line message on one log line.
    const std::string exe = BuildInstaller(packages, packages / "bad.exe", SampleProject("a/b", "a.swf"));
    EXPECT_EQ(RunSilentInstall(exe, log, info, MachineOf(desktop, system)), ExitFailed);
    // One line later than for a damaged file: this package can be read, so the wallpaper's title
    // is logged before the refusal.
    EXPECT_EQ(Log()[2], "Error: The wallpaper title \"a/b\" cannot be used as a folder name. A file name cannot "
                        "contain any of the following characters: \\ / : * ? \" < > |");
    EXPECT_TRUE(ListFolder(user.Documents.Path()).empty());

    // A registration that cannot be written: what was written is taken back.
    const std::string good = BuildInstaller(packages, packages / "good.exe", SampleProject("Sea", "a.swf"));
    system.FailWrites = true;
    EXPECT_EQ(RunSilentInstall(good, log, info, MachineOf(desktop, system)), ExitFailed);
    // Counted from the end, just before the exit code, so the number of progress lines does not
    // matter.
    EXPECT_EQ(Log()[Log().Count() - 2], "Error: Cannot register the uninstall of the wallpaper: Access is denied");
    EXPECT_TRUE(ListFolder(user.Documents.Path()).empty());
    // Without this reset the next run would fail at the registration and never reach the missing
    // desktop object.
    system.FailWrites = false;

    // No Active Desktop object: a failure, but the files stay for the user to choose by hand.
    desktop.CreateResult = THResult(0x80040154);
    // No log is named, so Log() would still show the previous run; the exit code and the folder
    // decide.
    EXPECT_EQ(RunSilentInstall(good, "", info, MachineOf(desktop, system)), ExitFailed);
    EXPECT_EQ(ListFolder(user.Wallpaper("Sea")), WithUninstaller({"Sea.htm", "Wallpaper.swf"}));
}

TEST_F(SilentInstall, DamageInAnyEntryRefusesTheInstallerBeforeAnythingIsWritten) {
    TRecordingLiveSystem live;
    // With a live side attached, an empty call list shows that the host was never reached, and not
    // merely that there was none to call.
    system.LiveSystem = &live;
    struct Case {
        const char* Name;
        const char* Movie;
        std::int32_t Entry;
        TEntryDamage Damage;
    };
    const Case cases[] = {
        {"the movie's middle", "a.swf", EntryIndex(TInstallerEntry::Movie), TEntryDamage::FlippedByte},
        {"the player", "a.flv", EntryIndex(TInstallerEntry::Player), TEntryDamage::SizeLie},
        {"the live host", "a.swf", LiveFileEntryIndex(0), TEntryDamage::FlippedByte},
        {"a live player file", "a.flv", LiveFileEntryIndex(1), TEntryDamage::FlippedByte},
        {"the last live file's size", "a.swf", LiveFileEntryIndex(2), TEntryDamage::SizeLie},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Built anew for each case, because DamageEntry changes the file on disk and the damage
        // would otherwise add up.
        const std::string exe = BuildInstaller(packages, packages / "setup.exe", SampleProject("Sea", c.Movie),
                                               std::nullopt, false, SampleLiveFiles);
        DamageEntry(exe, c.Entry, c.Damage);
        EXPECT_EQ(RunSilentInstall(exe, log, info, MachineOf(desktop, system)), ExitFailed);
        EXPECT_EQ(Log()[1].rfind("Error: The installer file is damaged and cannot be used (", 0), 0u) << Log()[1];
        // The installer's name, the error and the exit code: no progress line, so the refusal came
        // before the first step.
        EXPECT_EQ(Log().Count(), 3);
        EXPECT_TRUE(ListFolder(user.Documents.Path()).empty());
        EXPECT_TRUE(system.Registrations.empty());
        EXPECT_TRUE(live.Calls.empty());
        EXPECT_TRUE(desktop.Calls.empty());
    }
}

TEST_F(SilentInstall, WallpaperNotSetHasItsOwnExitCode) {
    // Here the desktop object can be created and only setting the wallpaper fails. That gives a
    // warning and exit code 2, where a missing object gives ExitFailed; the files stay in both
    // cases.
    desktop.SetWallpaperResult = THResult(0x80004001);
    const std::string exe = BuildInstaller(packages, packages / "setup.exe", SampleProject("Sea", "a.swf"));
    EXPECT_EQ(RunSilentInstall(exe, log, info, MachineOf(desktop, system)), ExitWallpaperNotSet);
    const TStringList lines = Log();
    bool warned = false;
    for (const auto& line : lines.Lines) {
        // Both conditions must hold on the same line, so the system's text elsewhere in the log
        // would not pass for a warning.
        warned = warned || (line.rfind("Warning: ", 0) == 0 && line.find("Not implemented") != std::string::npos);
    }
    EXPECT_TRUE(warned);
    EXPECT_EQ(lines.Lines.back(), "Exit code: 2");
    EXPECT_EQ(ListFolder(user.Wallpaper("Sea")), WithUninstaller({"Sea.htm", "Wallpaper.swf"}));
}
