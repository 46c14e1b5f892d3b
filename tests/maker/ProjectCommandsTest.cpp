/*
 * Drives the maker's main window through its New, Open and Save Project commands and its command
 * line parameter, and checks captions, GUID, controls and error boxes afterwards. A test first
 * prepares files in folder, then calls Open to get the window, because the blank project is read
 * while the window opens. Dialog answers are queued in h.Dialogs before the click or menu choice
 * that brings up the dialog. What the window did is read back from its controls, from ErrorBoxes,
 * from flashCalls and from temp, which several tests expect to be empty at the end.
 */
#include "MakerFixture.h"

#include "core/Exceptions.h"
#include "core/SysUtils.h"

#include <regex>

using namespace tessary;
using namespace tessary::test;

namespace {
// Upper-case hex digits in groups of 8-4-4-4-12 inside braces. The tests use regex_match, which
// must cover the whole string, so a lower-case letter or a missing brace fails.
const std::regex GuidForm("\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}");
}

// Adds nothing to the fixture; it only gives the tests their suite name. GoogleTest builds a new
// fixture object for each test, so dialog answers and recorded calls do not carry over.
class ProjectCommands : public MakerFixture {};

TEST_F(ProjectCommands, StartsWithTheBlankProject) {
    TMainForm& f = Open();
    EXPECT_EQ(f.Caption(), "Quorvex Tessary - Blank");
    EXPECT_EQ(h.Application.Title(), "Quorvex Tessary - Blank");
    EXPECT_TRUE(std::regex_match(Guid(), GuidForm));
    EXPECT_EQ(f.FlashFileLabel.Caption(), "Flash:"); // an empty movie path is already current
    // The movie is empty before and after the blank project loads, so nothing changes and the
    // player is not called at all.
    EXPECT_TRUE(flashCalls.empty());
    EXPECT_EQ(f.TextColorPanel.Color(), clSystemColor | 1);
    EXPECT_FALSE(f.LicenseMemo.Enabled());
    EXPECT_FALSE(f.WebEdit.Enabled());
    EXPECT_FALSE(f.AutoLoadTimer.Enabled());
    EXPECT_TRUE(temp.List().empty());
}

TEST_F(ProjectCommands, TheShippedBlankProjectLoops) {
    // A wallpaper that plays once and then stands still is not what a new project should give.
    const std::string shipped = std::string(TESSARY_BINARY_DIR) + "/data/out/blankProject";
    // Replaces the blank project in folder with the one from the build tree. This has to happen
    // before Open, which loads it; a later copy would leave the earlier project in the window.
    WriteFileText(folder / "blankProject", ReadFileText(shipped));
    TMainForm& f = Open();
    EXPECT_TRUE(ErrorBoxes().empty());
    EXPECT_EQ(f.Caption(), "Quorvex Tessary - Blank");
    EXPECT_TRUE(f.LoopCheckBox.Checked());
    EXPECT_EQ(f.TitleEdit.Text(), "");
    EXPECT_EQ(f.FFlashFile, "");
    EXPECT_FALSE(f.ShowLicenseCheckBox.Checked());
}

TEST_F(ProjectCommands, MissingBlankProjectKeepsTheDesignedWindow) {
    // Removed before Open, so that the load at startup already misses it and the window keeps the
    // captions it was designed with.
    RemoveFile(folder / "blankProject");
    TMainForm& f = Open();
    EXPECT_EQ(f.Caption(), "Quorvex Tessary");
    EXPECT_EQ(f.GUIDLabel.Caption(), "GUID:");
    // At startup the missing file is passed over without a message; the same failure is reported
    // below, once the user asks for a new project.
    EXPECT_TRUE(h.Dialogs.MessageBoxes.empty());
    // New Project now fails like an unreadable file and changes nothing.
    h.Dialogs.AnswerMessageBox(TModalResult::Yes);
    ASSERT_TRUE(h.ChooseMenu(f.MMNewProject));
    ASSERT_EQ(ErrorBoxes().size(), 1u);
    // rfind with position 0 returns 0 just when the text starts with the prefix. The rest of the
    // message is left open because the reason that follows the path may differ between systems.
    // The / binds tighter than +, so the path is joined first.
    EXPECT_EQ(ErrorBoxes()[0].rfind("Cannot open file \"" + folder / "blankProject" + "\".", 0), 0u);
    EXPECT_EQ(f.Caption(), "Quorvex Tessary");
}

TEST_F(ProjectCommands, SaveThenOpenGivesEveryValueBack) {
    TMainForm& f = Open();
    // The outer blanks are deliberate: the title must come back as "Sea" after the load.
    h.Type(f.TitleEdit, "  Sea  ");
    f.BGColorPanel.SetColor(0x00336699);
    h.Click(f.BGTransparentCheckBox);
    h.Click(f.ShowLicenseCheckBox);
    h.Click(f.ShowTextCheckBox);
    // The empty line in the middle must survive the file, so trimming may take blanks at the ends
    // of a text but must not drop inner lines.
    f.LicenseMemo.SetLines(TStringList({"Terms", "", "More terms"}));
    f.TextMemo.SetLines(TStringList({"Visit us"}));
    h.Paste(f.WebEdit, "http://sea.example/");
    f.TextColorPanel.SetColor(0x00FF0000);
    f.TextBGColorPanel.SetColor(clSystemColor | 15);
    h.Click(f.TransparentCheckBox);
    h.Dialogs.AnswerFile(folder / "sea.swf");
    h.SelectTab(f.FlashSheet);
    h.Click(f.OpenBtn);
    h.Click(f.LoopCheckBox);
    h.Dialogs.AnswerFile(folder / "Sea Setup.exe");
    h.SelectTab(f.OutputSheet);
    h.Click(f.ChangeFileBtn);
    // Taken before saving, so the check after the save shows that writing a project keeps its GUID
    // instead of drawing a new one.
    const std::string guid = Guid();

    h.Dialogs.AnswerFile(folder / "sea.qvtx");
    ASSERT_TRUE(h.ChooseMenu(f.MMSaveProject));
    EXPECT_EQ(f.Caption(), "Quorvex Tessary - sea.qvtx");
    EXPECT_EQ(h.Application.Title(), "Quorvex Tessary - sea.qvtx");
    EXPECT_EQ(Guid(), guid);
    EXPECT_EQ(h.Dialogs.FileRequests.back().DefaultExt, "qvtx");

    // A new project in between, so that the load really replaces every value.
    h.Dialogs.AnswerMessageBox(TModalResult::Yes);
    ASSERT_TRUE(h.ChooseMenu(f.MMNewProject));
    // With another GUID and an empty title in the window, the values checked after the load can
    // only have come from sea.qvtx.
    EXPECT_NE(Guid(), guid);
    EXPECT_EQ(f.TitleEdit.Text(), "");

    h.Dialogs.AnswerFile(folder / "sea.qvtx");
    ASSERT_TRUE(h.ChooseMenu(f.MMOpenProject));
    EXPECT_TRUE(ErrorBoxes().empty());
    EXPECT_EQ(f.Caption(), "Quorvex Tessary - sea.qvtx");
    EXPECT_EQ(Guid(), guid);
    EXPECT_EQ(f.TitleEdit.Text(), "Sea"); // text values lose their outer blanks
    EXPECT_EQ(f.BGColorPanel.Color(), 0x00336699u);
    EXPECT_TRUE(f.BGTransparentCheckBox.Checked());
    EXPECT_TRUE(f.ShowLicenseCheckBox.Checked());
    EXPECT_TRUE(f.ShowTextCheckBox.Checked());
    EXPECT_EQ(f.LicenseMemo.Lines(), TStringList({"Terms", "", "More terms"}));
    EXPECT_EQ(f.TextMemo.Lines(), TStringList({"Visit us"}));
    EXPECT_EQ(f.WebEdit.Text(), "http://sea.example/");
    EXPECT_EQ(f.TextColorPanel.Color(), 0x00FF0000u);
    // The system colour flag has to come back together with the index 15; a colour resolved to
    // plain RGB on saving would fail here.
    EXPECT_EQ(f.TextBGColorPanel.Color(), clSystemColor | 15);
    EXPECT_TRUE(f.TransparentCheckBox.Checked());
    EXPECT_TRUE(f.LoopCheckBox.Checked());
    EXPECT_EQ(f.FFlashFile, folder / "sea.swf");
    EXPECT_EQ(f.FFlashFile, folder / "sea.swf");
    EXPECT_EQ(f.FOutputFile, folder / "Sea Setup.exe");
    EXPECT_EQ(f.OutputFileLabel.Caption(), "Output File: " + folder / "Sea Setup.exe");
    EXPECT_TRUE(f.LicenseMemo.Enabled());
    EXPECT_TRUE(f.WebEdit.Enabled());
    EXPECT_TRUE(temp.List().empty());
}

TEST_F(ProjectCommands, VideoThatIsNotCurrentUnticksLoopOnOpen) {
    TProject p(temp / "work");
    p.FlashFiles.Add(folder / "clip.flv");
    p.FileTitle = "Clip";
    p.Loop = true;
    p.SaveToFile(folder / "clip.qvtx");
    TMainForm& f = Open();
    h.Dialogs.AnswerFile(folder / "clip.qvtx");
    h.ChooseMenu(f.MMOpenProject);
    // The file says Loop is true, yet the box is clear: clip.flv was not the current movie when
    // the project was opened. The second opening finds it current, and only then does the stored
    // value show.
    EXPECT_FALSE(f.LoopCheckBox.Checked());
    // Opened again with the video current, the file's value shows.
    h.Dialogs.AnswerFile(folder / "clip.qvtx");
    h.ChooseMenu(f.MMOpenProject);
    EXPECT_TRUE(f.LoopCheckBox.Checked());
}

TEST_F(ProjectCommands, NewProjectAsksEveryTimeAndGivesANewGuid) {
    TMainForm& f = Open();
    // Holds the GUID from startup and one from each of the two confirmed new projects, three in
    // all; neighbours are compared below.
    std::vector<std::string> guids{Guid()};
    for (int i = 0; i < 2; ++i) {
        h.Dialogs.AnswerMessageBox(TModalResult::Yes);
        ASSERT_TRUE(h.ChooseMenu(f.MMNewProject));
        guids.push_back(Guid());
    }
    h.Type(f.TitleEdit, "kept");
    // Answering No must leave both the typed title and the GUID as they were, so the GUID is
    // compared with the last one drawn.
    h.Dialogs.AnswerMessageBox(TModalResult::No);
    h.ChooseMenu(f.MMNewProject);
    EXPECT_EQ(f.TitleEdit.Text(), "kept");
    EXPECT_EQ(Guid(), guids.back());
    EXPECT_NE(guids[0], guids[1]);
    EXPECT_NE(guids[1], guids[2]);
    // Two confirmed requests and one refused make three questions. The first came while nothing
    // had been edited, so the question does not depend on unsaved changes.
    ASSERT_EQ(h.Dialogs.MessageBoxes.size(), 3u);
    for (const auto& box : h.Dialogs.MessageBoxes) {
        EXPECT_EQ(box.Text, "Do you really want to create a new project?");
        EXPECT_EQ(box.Icon, TMsgIcon::Question);
        EXPECT_EQ(box.Buttons, TMsgButtons::YesNo);
    }
}

TEST_F(ProjectCommands, BlankProjectOnlyUnderTheMakersOwnPath) {
    TMainForm& f = Open();
    // Reads the file without the window, to learn which GUID it really stores. The window must
    // show exactly this one when it treats the file as an ordinary project.
    TProject stored(temp / "work");
    Check(stored.LoadFromFile(folder / "blankProject"));
    struct Case {
        std::string path;
        bool blank;
    };
    // The three spellings name the same file on disk, but only the first equals the maker's own
    // path as text. The other two are therefore opened as ordinary projects, with the file name in
    // the caption and the stored GUID kept.
    const Case cases[] = {
        {folder.Path() + "/blankProject", true},
        {folder.Path() + "//blankProject", false},
        {folder.Path() + "/./blankProject", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        f.LoadProject(c.path); // as Open Project does with the dialog's file name
        EXPECT_EQ(f.Caption(), c.blank ? "Quorvex Tessary - Blank" : "Quorvex Tessary - blankProject");
        if (c.blank) {
            // Only the form can be checked, since a blank project gets a new GUID on each load.
            EXPECT_TRUE(std::regex_match(Guid(), GuidForm));
        } else {
            EXPECT_EQ(Guid(), stored.GUID); // the GUID stored in the file, empty here
        }
    }
}

TEST_F(ProjectCommands, UnreadableProjectChangesNothing) {
    TMainForm& f = Open();
    h.Type(f.TitleEdit, "Mine");
    const std::string caption = f.Caption(), guid = Guid();
    WriteFileText(folder / "broken.qvtx", "not a project at all");
    // Two different failures: a file that opens but does not hold a project, and one that is not
    // there. The messages are checked below in this order.
    for (const std::string& path : {folder / "broken.qvtx", folder / "missing.qvtx"}) {
        h.Dialogs.AnswerFile(path);
        h.ChooseMenu(f.MMOpenProject);
    }
    ASSERT_EQ(ErrorBoxes().size(), 2u);
    EXPECT_EQ(ErrorBoxes()[0], "Stream read error");
    EXPECT_EQ(ErrorBoxes()[1].rfind("Cannot open file \"" + folder / "missing.qvtx", 0), 0u);
    EXPECT_EQ(f.TitleEdit.Text(), "Mine");
    EXPECT_EQ(f.Caption(), caption);
    EXPECT_EQ(Guid(), guid);
    EXPECT_TRUE(temp.List().empty());
}

TEST_F(ProjectCommands, ProjectWithoutMovieChangesNothing) {
    // A well-formed project whose only lack is a movie. Its title, GUID, output file and both
    // ticks differ from what the window holds, so a load that applied some values before noticing
    // the lack would show up below.
    TProject p(temp / "work");
    p.FileTitle = "No movie";
    p.GUID = "{00000000-0000-0000-0000-000000000001}";
    p.OutputFile = folder / "other.exe";
    p.Loop = true;
    p.ShowLicense = true;
    p.SaveToFile(folder / "nomovie.qvtx");
    TMainForm& f = Open();
    h.Type(f.TitleEdit, "Mine");
    // Gives the window a current movie, so that the test can also show that the refused project
    // does not clear or replace it.
    h.Dialogs.AnswerFile(folder / "sea.swf");
    h.SelectTab(f.FlashSheet);
    h.Click(f.OpenBtn);
    const std::string caption = f.Caption(), guid = Guid();
    // Drops the calls made while sea.swf was chosen. If the list is still empty at the end, the
    // refused project never reached the player.
    flashCalls.clear();
    h.Dialogs.AnswerFile(folder / "nomovie.qvtx");
    h.ChooseMenu(f.MMOpenProject);
    EXPECT_EQ(ErrorBoxes(),
              std::vector<std::string>{"The project file \"" + folder / "nomovie.qvtx" + "\" names no Flash movie."});
    EXPECT_EQ(f.TitleEdit.Text(), "Mine");
    EXPECT_EQ(Guid(), guid);
    EXPECT_EQ(f.Caption(), caption);
    EXPECT_EQ(f.FOutputFile, "");
    EXPECT_EQ(f.OutputFileLabel.Caption(), "Output File: ");
    EXPECT_FALSE(f.LoopCheckBox.Checked());
    EXPECT_FALSE(f.ShowLicenseCheckBox.Checked());
    EXPECT_EQ(f.FFlashFile, folder / "sea.swf");
    EXPECT_TRUE(flashCalls.empty());
    // The project p is still alive here, so this also shows that saving it left nothing behind in
    // its work folder under temp.
    EXPECT_TRUE(temp.List().empty());
}

TEST_F(ProjectCommands, FailingSaveLeavesTheCaption) {
    TMainForm& f = Open();
    // The parent folders do not exist, so the file cannot be created. The caption takes the new
    // name only after a successful save and must stay as it is.
    h.Dialogs.AnswerFile(folder / "no/such/folder/p.qvtx");
    h.ChooseMenu(f.MMSaveProject);
    ASSERT_EQ(ErrorBoxes().size(), 1u);
    EXPECT_EQ(ErrorBoxes()[0].rfind("Cannot create file \"" + folder / "no/such/folder/p.qvtx", 0), 0u);
    EXPECT_EQ(f.Caption(), "Quorvex Tessary - Blank");
    EXPECT_TRUE(temp.List().empty());
}

TEST_F(ProjectCommands, CommandLine) {
    TProject p(temp / "work");
    p.FlashFiles.Add(folder / "sea.swf");
    p.FileTitle = "From the command line";
    p.SaveToFile(folder / "CMD.QVTX");
    // The extensions are in capitals here and in CMD.QVTX, so the choice between movie and project
    // must ignore case.
    WriteFileText(folder / "SEA.SWF", "FWS");
    struct Case {
        std::string param;
        // A pointer to member, because each pass opens the window anew and the page can be picked
        // only once that form exists; f.*c.page then yields the sheet.
        TTabSheet TMainForm::*page;
        std::string title;
        std::string movie;
    };
    // A movie leads to the Flash page, while a project fills the window and stays on the first
    // page listed for it, InfoSheet. Unknown or absent extensions load nothing and raise no error.
    // The project's movie is the path stored in it, sea.swf in small letters.
    const Case cases[] = {
        {folder / "SEA.SWF", &TMainForm::FlashSheet, "", folder / "SEA.SWF"},
        {folder / "CMD.QVTX", &TMainForm::InfoSheet, "From the command line", folder / "sea.swf"},
        {folder / "notes.txt", &TMainForm::InfoSheet, "", ""},
        {folder / "noextension", &TMainForm::InfoSheet, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.param);
        TMainForm& f = Open({c.param, "ignored second"});
        EXPECT_TRUE(f.AutoLoadTimer.Enabled());
        EXPECT_EQ(f.Caption(), "Quorvex Tessary - Blank"); // nothing before the timer
        // Loading waits for this timer, which the test fires by hand. It must switch itself off,
        // or the parameter would be loaded again at the next tick.
        ASSERT_TRUE(h.FireTimer(f.AutoLoadTimer));
        EXPECT_FALSE(f.AutoLoadTimer.Enabled());
        EXPECT_EQ(f.PageControl.ActivePage(), &(f.*c.page));
        EXPECT_EQ(f.TitleEdit.Text(), c.title);
        EXPECT_EQ(f.FFlashFile, c.movie);
        EXPECT_TRUE(ErrorBoxes().empty());
    }
}
