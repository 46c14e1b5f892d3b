/*
 * Installs sample projects into scratch folders, runs the uninstall on them and checks the desktop
 * calls, the registration, the record, the files and the exit code. An install leaves its program,
 * a record and a registration; RunUninstall gets the path of that program and works from the
 * record beside it. What the running program cannot delete is only noted in system.Removals, so
 * the folder looks different before and after CarryOutRemovals. A null UI makes the run silent,
 * while a scripted one answers the question and keeps what it was told. The record's text form is
 * also tested alone.
 */
#include "installer/Uninstall.h"
#include "core/DecompileUnit.h"
#include "installer/InstallSequence.h"
#include "installer/SilentInstall.h"

#include "InstallerTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace tessary;
using namespace tessary::test;

namespace {

class Uninstall : public TInstallFixture {
protected:
    std::string Uninstaller(const std::string& title) const { return Folder(title) + "/" + UninstallerFileName; }
    // Reads the file afresh on each call, so it shows what the latest install wrote. Check throws
    // when the text is no valid record, which fails the test.
    TUninstallRecord Record(const std::string& title) const {
        return Check(ParseUninstallRecord(ReadFileText(Folder(title) + "/" + UninstallRecordFileName)));
    }
    // Splits the log into lines, so the tests can pick out one by its index.
    std::vector<std::string> Log() const {
        TStringList lines;
        lines.SetText(ReadFileText(scratch / "uninstall.log"));
        return lines.Lines;
    }
};

// Stands in for the user: gives the same Answer to whatever is asked and keeps the questions and
// messages in the order they came.
class TScriptedUI : public IUninstallUI {
public:
    bool Answer = true;
    std::vector<std::string> Questions;
    // Each message with its error flag; false marks ordinary news.
    std::vector<std::pair<std::string, bool>> Told;
    bool Confirm(const std::string& question) override {
        Questions.push_back(question);
        return Answer;
    }
    void Tell(const std::string& message, bool error) override { Told.emplace_back(message, error); }
};

// Turns each char into one code unit, which is right for ASCII only: where char is signed, the
// byte E9 would become FFE9.
std::u16string Wide(const std::string& ascii) {
    return std::u16string(ascii.begin(), ascii.end());
}

} // namespace

TEST_F(Uninstall, InstallRegistersWithWhatTheSystemListShows) {
    const TInstallResult result = Install(SampleProject("Sea", "a.swf"));
    ASSERT_EQ(system.Registrations.size(), 1u);
    const std::string folder = Folder("Sea");
    const std::string program = folder + "/Uninstall.exe";
    std::uint64_t bytes = 0;
    // Adds up the files directly in the folder, as the iterator does not go into subfolders. The
    // size registered below is in units of 1024 bytes, rounded up: 1024 bytes give 1 and 1025 give
    // 2.
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        bytes += e.file_size();
    }
    // The values are compared as a list, so their order counts too. The last field tells whether
    // the number or the text is the one in use.
    const std::vector<TRegistryValue> expected{
        {"DisplayName", "Sea", 0, false},
        {"DisplayIcon", program + ",0", 0, false},
        {"InstallLocation", folder, 0, false},
        {"EstimatedSize", "", static_cast<std::uint32_t>((bytes + 1023) / 1024), true},
        {"NoModify", "", 1, true},
        {"NoRepair", "", 1, true},
        {"UninstallString", "\"" + program + "\" /UNINSTALL", 0, false},
        {"QuietUninstallString", "\"" + program + "\" /UNINSTALL /S", 0, false},
    };
    EXPECT_EQ(system.Registrations["Tessary-Sea"], expected);

    const TUninstallRecord record = Record("Sea");
    EXPECT_EQ(record.Key, "Tessary-Sea");
    EXPECT_EQ(record.Title, "Sea");
    EXPECT_EQ(record.Page, Wide(result.PagePath));
    // The uninstaller and the record itself are on the list, so they are removed with the rest.
    EXPECT_EQ(record.Files, (std::vector<std::string>{"Sea.htm", "Wallpaper.swf", "Uninstall.exe", "Uninstall.ini"}));
    // Asked before the page was set.
    ASSERT_TRUE(record.PreviousWallpaper);
    EXPECT_EQ(*record.PreviousWallpaper, u"C:\\Windows\\Web\\Wallpaper\\earlier.jpg");
    // The question is the second call made on the desktop. Asked after the page was set, it would
    // return the new page, and the user's own wallpaper would be lost.
    EXPECT_EQ(desktop.Calls[1].Name, "GetWallpaper");
}

TEST_F(Uninstall, SameTitleTwiceUpdatesTheOneRegistrationAndKeepsTheFirstEarlierWallpaper) {
    Install(SampleProject("Sea", "a.flv"));
    Install(SampleProject("Sea", "b.swf"));
    // Two writes but one registration: the key comes from the title, so the second install
    // overwrites the first one's values.
    EXPECT_EQ(system.Writes, 2);
    EXPECT_EQ(system.Registrations.size(), 1u);
    const TUninstallRecord record = Record("Sea");
    // The second install found its own page as the wallpaper: the one from before the first install stays.
    EXPECT_EQ(*record.PreviousWallpaper, u"C:\\Windows\\Web\\Wallpaper\\earlier.jpg");
    // The video's files, not written again, are still the uninstall's to remove.
    std::vector<std::string> files = record.Files;
    // Sorted so that the comparison does not depend on the order in which the two installs listed
    // their files.
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, WithUninstaller({"FLVPlayer.swf", "Sea.htm", "Wallpaper.flv", "Wallpaper.swf", "swfobject.js"}));
    // No copy of a replaced file is left behind.
    EXPECT_EQ(ListFolder(Folder("Sea")), files);
}

TEST_F(Uninstall, SilentRemovesEverythingAndPutsTheEarlierWallpaperBack) {
    Install(SampleProject("Sea", "a.flv"));
    Install(SampleProject("Sky", "b.swf")); // a sibling that stays
    // Drops the calls made by the two installs, so that the list below holds the uninstall's
    // alone.
    desktop.Calls.clear();
    // Sky was installed last and had become the wallpaper. The earlier one is put back only if the
    // page found on the desktop is the one in the record, so Sea has to be current again.
    desktop.Wallpaper = Record("Sea").Page; // Sea is the wallpaper now

    EXPECT_EQ(RunUninstall(Uninstaller("Sea"), nullptr, scratch / "uninstall.log", MachineOf(desktop, system)),
              ExitInstalled);
    EXPECT_EQ(desktop.Calls, (std::vector<TRecordingActiveDesktop::TCall>{
                                 {"Create", u"", 0},
                                 {"GetWallpaper", u"", 0},
                                 {"SetWallpaper", u"C:\\Windows\\Web\\Wallpaper\\earlier.jpg", 0},
                                 {"ApplyChanges", u"", 15}}));
    // One release for each of the two installs and one for the uninstall; clearing Calls did not
    // reset this count.
    EXPECT_EQ(desktop.Released, 3);
    // The running program cannot delete itself: it is left to the helper with the folders, in this order.
    EXPECT_EQ(ListFolder(Folder("Sea")), std::vector<std::string>{"Uninstall.exe"});
    ASSERT_EQ(system.Removals.size(), 1u);
    EXPECT_EQ(system.Removals[0].Program, Uninstaller("Sea"));
    // The wallpaper's folder comes before the base folder that contains it, since a folder has to
    // be empty to be removed. The base is listed although Sky still lives there, and it then
    // simply stays.
    EXPECT_EQ(system.Removals[0].Folders, (std::vector<std::string>{Folder("Sea"), Base()}));
    // The registration goes during the run itself, before the helper has removed anything.
    EXPECT_EQ(system.Registrations.count("Tessary-Sea"), 0u);
    EXPECT_EQ(system.Registrations.count("Tessary-Sky"), 1u);
    system.CarryOutRemovals();
    EXPECT_EQ(ListFolder(Base()), std::vector<std::string>{"Sky"});
    EXPECT_EQ(Log(), (std::vector<std::string>{"Uninstaller: " + Uninstaller("Sea"), "Wallpaper: Sea",
                                               "Wallpaper restored", "Removed: " + Folder("Sea"), "Exit code: 0"}));

    // The last one takes the base folder with it.
    desktop.Wallpaper = Record("Sky").Page;
    // Sea's removal has been carried out already; without this it would be carried out again with
    // Sky's.
    system.Removals.clear();
    EXPECT_EQ(RunUninstall(Uninstaller("Sky"), nullptr, "", MachineOf(desktop, system)), ExitInstalled);
    system.CarryOutRemovals();
    EXPECT_TRUE(ListFolder(documents.Path()).empty());
    EXPECT_TRUE(system.Registrations.empty());
}

TEST_F(Uninstall, LeavesWhatIsNotItsOwn) {
    Install(SampleProject("Sea", "a.swf"));
    // The user chose another wallpaper since and put a file of their own in the folder.
    desktop.Wallpaper = u"C:\\Pictures\\mine.jpg";
    WriteFileText(Folder("Sea") + "/notes.txt", "mine");
    desktop.Calls.clear();
    EXPECT_EQ(RunUninstall(Uninstaller("Sea"), nullptr, "", MachineOf(desktop, system)), ExitInstalled);
    // The current wallpaper is read and does not match the record's page, so neither SetWallpaper
    // nor ApplyChanges follows.
    EXPECT_EQ(desktop.Calls,
              (std::vector<TRecordingActiveDesktop::TCall>{{"Create", u"", 0}, {"GetWallpaper", u"", 0}}));
    system.CarryOutRemovals();
    // The program and the listed files are gone, but the folder stays because of the user's file
    // in it.
    EXPECT_EQ(ListFolder(Folder("Sea")), std::vector<std::string>{"notes.txt"});
}

TEST_F(Uninstall, ARecordNamingPathsOutsideTheFolderTouchesNothingThere) {
    Install(SampleProject("Sea", "a.swf"));
    WriteFileText(documents / "keep.txt", "outside");
    TUninstallRecord record = Record("Sea");
    std::string text = UninstallRecordText(record);
    // Adds a second list of files after the one already in the text. From the wallpaper's folder,
    // ../../keep.txt leads to the documents folder, where keep.txt was just written.
    text += "[Files]\r\nCount=3\r\nFile0=../../keep.txt\r\nFile1=..\r\nFile2=Sea.htm\r\n";
    WriteFileText(Folder("Sea") + "/Uninstall.ini", text);
    // The names that lead out of the folder are dropped while parsing, so they never reach the
    // code that deletes. The later list also takes the place of the first, or its four names would
    // be here as well.
    EXPECT_EQ(Check(ParseUninstallRecord(text)).Files, std::vector<std::string>{"Sea.htm"});
    EXPECT_EQ(RunUninstall(Uninstaller("Sea"), nullptr, "", MachineOf(desktop, system)), ExitInstalled);
    EXPECT_EQ(ReadFileText(documents / "keep.txt"), "outside");
}

TEST_F(Uninstall, NothingToUninstallOrTheEarlierWallpaperNotRestored) {
    // Run from a folder without a record: refused.
    WriteFileText(scratch / "Uninstall.exe", StubBytes);
    EXPECT_EQ(RunUninstall(scratch / "Uninstall.exe", nullptr, scratch / "uninstall.log", MachineOf(desktop, system)),
              ExitFailed);
    // Index 0 names the uninstaller, so the error is the second line.
    EXPECT_EQ(Log()[1], "Error: There is no wallpaper to uninstall in \"" + scratch.Path() + "\".");
    EXPECT_TRUE(system.Removals.empty());

    // No Active Desktop at uninstall time: the files still go, the exit code says the wallpaper stayed.
    Install(SampleProject("Sea", "a.swf"));
    // Set after the install, so that only the uninstall finds no Active Desktop.
    desktop.CreateResult = THResult(0x80040154);
    EXPECT_EQ(RunUninstall(Uninstaller("Sea"), nullptr, scratch / "uninstall.log", MachineOf(desktop, system)),
              ExitWallpaperNotSet);
    // The log has the uninstaller, the wallpaper, the removal and then the warning. These indexes
    // also show that a run starts the log anew: had it been appended to, index 2 would still
    // belong to the refused run.
    EXPECT_EQ(Log()[2], "Removed: " + Folder("Sea"));
    EXPECT_EQ(Log()[3], "Warning: the earlier wallpaper could not be put back: Class not registered");
    EXPECT_TRUE(system.Registrations.empty());
}

TEST_F(Uninstall, ByHandItAsksFirstAndTellsTheOutcome) {
    Install(SampleProject("Sea", "a.swf"));
    // Double-clicked, the program in the folder knows it is the uninstaller; the installer elsewhere does not.
    EXPECT_TRUE(IsUninstaller(Uninstaller("Sea")));
    // The right folder but another name, so the record beside it does not make this program an
    // uninstaller.
    EXPECT_FALSE(IsUninstaller(Folder("Sea") + "/Setup.exe"));
    WriteFileText(scratch / "Uninstall.exe", StubBytes);
    // The right name but no record in the folder: both are needed.
    EXPECT_FALSE(IsUninstaller(scratch / "Uninstall.exe"));
    TScriptedUI ui;
    ui.Answer = false;
    EXPECT_EQ(RunUninstall(Uninstaller("Sea"), &ui, "", MachineOf(desktop, system)), ExitFailed);
    ASSERT_EQ(ui.Questions.size(), 1u);
    EXPECT_EQ(ui.Questions[0], "Do you want to remove the wallpaper \"Sea\" from your computer?\r\n\r\n"
                               "Your earlier desktop wallpaper will be put back.");
    // After a No there is no message, and files and registration stay as they were, though the
    // exit code is ExitFailed.
    EXPECT_TRUE(ui.Told.empty());
    EXPECT_EQ(ListFolder(Folder("Sea")), WithUninstaller({"Sea.htm", "Wallpaper.swf"}));
    EXPECT_EQ(system.Registrations.size(), 1u);

    ui.Answer = true;
    EXPECT_EQ(RunUninstall(Uninstaller("Sea"), &ui, "", MachineOf(desktop, system)), ExitInstalled);
    ASSERT_EQ(ui.Told.size(), 1u);
    EXPECT_EQ(ui.Told[0],
              std::make_pair(std::string("The wallpaper \"Sea\" has been removed from your computer."), false));
}

TEST(UninstallRecord, KeepsAnyWallpaperPathExactly) {
    TUninstallRecord record;
    record.Key = "Tessary-Caf\xE9";
    record.Title = "Caf\xE9";
    record.Page = u"C:\\Docs\\Caf\u00E9\\Caf\u00E9.htm";
    record.Files = {"Caf\xE9.htm", "Uninstall.exe"};
    // The last path has characters with a meaning of their own in INI text, such as = and ; and [,
    // and two that are outside Latin-1. The record has to bring them back unchanged, and one saved
    // without an earlier wallpaper must come back without one.
    for (const std::optional<std::u16string>& previous :
         {std::optional<std::u16string>(), std::optional<std::u16string>(u""),
          std::optional<std::u16string>(u"D:\\\u65E5\u672C\\=;[x].bmp")}) {
        record.PreviousWallpaper = previous;
        const TUninstallRecord back = Check(ParseUninstallRecord(UninstallRecordText(record)));
        EXPECT_EQ(back.PreviousWallpaper, previous);
        EXPECT_EQ(back.Page, record.Page);
        EXPECT_EQ(back.Files, record.Files);
        EXPECT_EQ(back.Key, record.Key);
    }
    // Check turns a failed parse into an Exception. This text has no Uninstall section at all.
    EXPECT_THROW(Check(ParseUninstallRecord("[Other]\r\nA=1\r\n")), Exception);
    // Here the section is present with its key, title and page, and is still refused, so the
    // parser looks at more than the section's name.
    EXPECT_THROW(Check(ParseUninstallRecord("[Uninstall]\r\nKey=K\r\nTitle=T\r\nPage=12\r\n")), Exception);
}
