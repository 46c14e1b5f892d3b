/*
 * Exercises the Flash preview and the generation of installers through the maker's window, using
 * small input files in a temporary folder and either a recording player or the window's built-in
 * description of the movie. A refused input is reported within the click itself, while an accepted
 * one starts a worker, so such tests call Finish to fire the window's timer until the worker has
 * ended. The finished installer is then read back from disk and its entries are compared with the
 * inputs. Tests also check what must be left alone: an earlier installer, the input files and the
 * temporary folder.
 */
#include "MakerFixture.h"

#include "core/Exceptions.h"
#include "core/SysUtils.h"

#include <sys/stat.h>
#include <unistd.h>

using namespace tessary;
using namespace tessary::test;

class Preview : public MakerFixture {};

// The steps run in one window and build on each other: whether the player is told anything depends
// on the path loaded before. A video unticks the loop box, and it stays clear when a movie
// follows, which is why the later steps expect false.
TEST_F(Preview, ControlOperationsForEachKindOfMovie) {
    TMainForm& f = Open();
    h.SelectTab(f.FlashSheet);
    h.Click(f.LoopCheckBox);
    const std::string dat = folder / "nsFLVPlayer.dat";
    struct Step {
        std::string path;
        std::vector<std::string> calls; // what the control is told
        bool loop;                      // the loop box afterwards
    };
    // In these expressions / binds tighter than +, so the folder and the file name are joined
    // first and the text is put in front. For a video the control loads the player movie and gets
    // the video's path as a variable.
    const Step steps[] = {
        {folder / "sea.swf", {"BackgroundColor=-1", "Movie=" + folder / "sea.swf"}, true},
        {folder / "sea.swf", {}, true}, // the identical path: nothing
        {folder / "CLIP.FLV",
         {"BackgroundColor=0", "Movie=" + dat, "SetVariable(FLVPath," + folder / "CLIP.FLV" + ")"},
         false},
        {folder / "clip.flv",
         {"BackgroundColor=0", "Movie=" + dat, "SetVariable(FLVPath," + folder / "clip.flv" + ")"},
         false}, // another letter case loads again
        {folder / "sea.swf", {"BackgroundColor=-1", "Movie=" + folder / "sea.swf"}, false},
        {"", {"BackgroundColor=-1", "Movie="}, false},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.path);
        // Only the calls of this step are to be compared; for the repeated path the list has to
        // stay empty.
        flashCalls.clear();
        h.Dialogs.AnswerFile(step.path);
        ASSERT_TRUE(h.Click(f.OpenBtn));
        EXPECT_EQ(flashCalls, step.calls);
        EXPECT_EQ(f.FFlashFile, step.path);
        EXPECT_EQ(f.FlashFileLabel.Caption(), "Flash: " + step.path);
        EXPECT_EQ(f.LoopCheckBox.Checked(), step.loop);
    }
    EXPECT_EQ(h.Dialogs.FileRequests.back().Filter,
              "All Flash Files|*.swf;*.flv|Flash Movies|*.swf|Flash Videos|*.flv");
}

TEST_F(Preview, CancelChangesNothingAndAFailingControlKeepsTheMovie) {
    TMainForm& f = Open();
    h.SelectTab(f.FlashSheet);
    h.Dialogs.AnswerFile(folder / "sea.swf");
    h.Click(f.OpenBtn);
    flashCalls.clear();
    h.Dialogs.AnswerFileCancel();
    h.Click(f.OpenBtn);
    EXPECT_TRUE(flashCalls.empty());

    // The recorder matches this as a prefix. For a video the background call still succeeds and
    // the movie call then throws, so the test shows that a half-finished change leaves the chosen
    // file and its label as they were. The error names nsFLVPlayer.dat, because that is the movie
    // a video hands to the control.
    failOn = "Movie=";
    h.Dialogs.AnswerFile(folder / "clip.flv");
    h.Click(f.OpenBtn);
    EXPECT_EQ(ErrorBoxes(), std::vector<std::string>{"The control refused Movie=" + folder / "nsFLVPlayer.dat"});
    EXPECT_EQ(f.FFlashFile, folder / "sea.swf");
    EXPECT_EQ(f.FlashFileLabel.Caption(), "Flash: " + folder / "sea.swf");
}

TEST_F(Preview, BuiltInPanelWhereNoControlIsRegistered) {
    // Without a control factory the window describes the movie itself.
    TMakerSetup setup;
    setup.Folder = folder.Path() + "/";
    TMainForm f(h.Application, setup);
    h.Application.Run(f);
    h.SelectTab(f.FlashSheet);
    // No movie yet: the panel says how to choose one instead of showing an empty box.
    EXPECT_TRUE(f.PreviewLabel.Visible());
    EXPECT_NE(f.PreviewLabel.Caption().find("Press Open..."), std::string::npos);
    h.Dialogs.AnswerFile(folder / "notes.txt");
    // Written after the answer is queued but before the click, which is when the window reads the
    // file.
    WriteFileText(folder / "notes.txt", "plain text");
    h.Click(f.OpenBtn);
    EXPECT_TRUE(f.PreviewLabel.Visible());
    EXPECT_EQ(f.PreviewLabel.Caption().rfind("notes.txt\r\n", 0), 0u);
    EXPECT_NE(f.PreviewLabel.Caption().find("neither a Flash movie nor a Flash video"), std::string::npos);
    EXPECT_EQ(f.FFlashFile, folder / "notes.txt");
    // A video is described as the video, not as the player movie that would show it.
    const std::string flv("FLV\x01\x05\0\0\0\x09\0\0\0\0", 13);
    WriteFileText(folder / "clip.flv", flv);
    h.Dialogs.AnswerFile(folder / "clip.flv");
    h.Click(f.OpenBtn);
    EXPECT_EQ(f.PreviewLabel.Caption().rfind("clip.flv\r\nFlash video, with sound\r\n", 0), 0u);
    EXPECT_EQ(f.PreviewLabel.Caption().find("nsFLVPlayer"), std::string::npos);
}

TEST_F(Preview, AControlThatCannotStartIsNoControl) {
    // Registered, but its program is gone: the factory fails where it would put the control in the panel.
    TMakerSetup setup;
    setup.Folder = folder.Path() + "/";
    // The return type is spelled out because the body just throws; a deduced type would be void,
    // which does not fit the factory.
    setup.CreateFlashPlayer = [](TPanel&) -> std::unique_ptr<IFlashPlayer> {
        throw std::runtime_error("The specified module could not be found");
    };
    TMainForm f(h.Application, setup);
    h.Application.Run(f);
    EXPECT_TRUE(ErrorBoxes().empty());
    // A factory that throws has to lead to the same built-in preview as no factory at all, and
    // without an error box.
    ASSERT_NE(dynamic_cast<TBuiltInPreview*>(f.FlashPlayer.get()), nullptr);
    EXPECT_EQ(f.Caption(), "Quorvex Tessary - Blank"); // the start went on: the blank project is loaded
    h.SelectTab(f.FlashSheet);
    h.Dialogs.AnswerFile(folder / "sea.swf");
    ASSERT_TRUE(h.Click(f.OpenBtn));
    EXPECT_TRUE(ErrorBoxes().empty());
    EXPECT_EQ(f.FFlashFile, folder / "sea.swf");
    EXPECT_EQ(f.PreviewLabel.Caption().rfind("sea.swf\r\nFlash movie", 0), 0u);
}

class Generate : public MakerFixture {
protected:
    // A complete project in the window: title, movie and output.
    TMainForm& Ready(const std::string& movie) {
        // Each call opens a new window and destroys the one from an earlier call, so references to
        // the old window or its controls must not be used afterwards. It ends on the Output page,
        // where the Generate button is.
        TMainForm& f = Open();
        h.Type(f.TitleEdit, "Sea");
        h.SelectTab(f.FlashSheet);
        h.Dialogs.AnswerFile(movie);
        h.Click(f.OpenBtn);
        h.SelectTab(f.OutputSheet);
        h.Dialogs.AnswerFile(folder / "Sea Setup.exe");
        h.Click(f.ChangeFileBtn);
        return f;
    }
    std::unique_ptr<TDecompileStream> Installer() {
        auto reader = std::make_unique<TDecompileStream>();
        // The file closes when this function returns, yet the tests go on reading entries, so the
        // reader must not depend on the open file.
        TFileStream file(folder / "Sea Setup.exe", TFileStream::Mode::OpenReadShared);
        Check(file.Status());
        Check(reader->Decompile(file));
        return reader;
    }
};

TEST_F(Generate, InputChecksShowTheirPage) {
    TMainForm& f = Open();
    struct Step {
        std::function<void()> fix; // what the user does before pressing the button
        TTabSheet* page;
        std::string message;
    };
    // The rows follow the order of the checks: output file, movie, title. Each fix removes the
    // previous complaint and relies on the page that complaint brought up, for example Open... is
    // clicked after the Flash page was shown. Reordering the rows would break this. A title of
    // blanks counts as missing, and pasting gets refused characters past the key filter.
    const Step steps[] = {
        {[] {}, &f.OutputSheet, "Please assign an ouput file name."},
        {[&] { h.Dialogs.AnswerFile(folder / "out.exe"), h.Click(f.ChangeFileBtn); }, &f.FlashSheet,
         "Please assign a Flash file to this project."},
        {[&] { h.Dialogs.AnswerFile(folder / "sea.swf"), h.Click(f.OpenBtn); }, &f.InfoSheet,
         "Please input your wallpaper title."},
        {[&] { h.Paste(f.TitleEdit, "   "); }, &f.InfoSheet, "Please input your wallpaper title."},
        {[&] { h.Paste(f.TitleEdit, "..\\x"); }, &f.InfoSheet,
         "A file name cannot contain any of the following characters:\r\n \\ / : * ? \" < > |"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.message);
        step.fix();
        // Cleared after the fix, so the one box counted below comes from the Generate click.
        h.Dialogs.MessageBoxes.clear();
        // Going back to the Output page makes the button reachable and ensures that a switch to
        // another page is the work of the check.
        h.SelectTab(f.OutputSheet);
        ASSERT_TRUE(h.Click(f.GenerateBtn));
        EXPECT_EQ(f.PageControl.ActivePage(), step.page);
        ASSERT_EQ(h.Dialogs.MessageBoxes.size(), 1u);
        EXPECT_EQ(h.Dialogs.MessageBoxes[0].Text, step.message);
        EXPECT_EQ(h.Dialogs.MessageBoxes[0].Icon, TMsgIcon::Information);
        EXPECT_EQ(h.Dialogs.MessageBoxes[0].Buttons, TMsgButtons::OK);
        EXPECT_EQ(h.Dialogs.MessageBoxes[0].Owner, &f);
        EXPECT_TRUE(f.LogMemo.Lines().Empty());
        EXPECT_FALSE(FileExists(folder / "out.exe"));
    }
}

TEST_F(Generate, RefusesAFileThatIsNoMovieOnTheFlashPage) {
    // The name ends in .swf but the content is plain text, so the test passes only if the content
    // is examined.
    WriteFileText(folder / "notes.swf", "Meeting notes, saved under the wrong name");
    TMainForm& f = Ready(folder / "notes.swf");
    WriteFileText(folder / "Sea Setup.exe", "earlier installer");
    ASSERT_TRUE(h.Click(f.GenerateBtn));
    // Refused before a worker starts, so there is nothing for Finish to wait for.
    EXPECT_FALSE(f.Generating());
    EXPECT_EQ(f.PageControl.ActivePage(), &f.FlashSheet);
    ASSERT_EQ(h.Dialogs.MessageBoxes.size(), 1u);
    EXPECT_EQ(h.Dialogs.MessageBoxes[0].Text,
              "\"" + folder / "notes.swf" + "\" is neither a Flash movie nor a Flash video.");
    EXPECT_EQ(h.Dialogs.MessageBoxes[0].Icon, TMsgIcon::Information);
    EXPECT_EQ(h.Dialogs.MessageBoxes[0].Owner, &f);
    EXPECT_TRUE(f.LogMemo.Lines().Empty());
    EXPECT_EQ(ReadFileText(folder / "Sea Setup.exe"), "earlier installer");
    EXPECT_TRUE(f.GenerateBtn.Enabled());
    EXPECT_TRUE(temp.List().empty());
}

TEST_F(Generate, MovieInstallerFromTheWindow) {
    TMainForm& f = Ready(folder / "sea.swf");
    // Adds blanks to the typed "Sea". The title stored in the installer is expected without them.
    h.Paste(f.TitleEdit, "  ");
    f.LicenseMemo.SetLines(TStringList({"Terms"}));
    const std::string guid = Guid();
    ASSERT_TRUE(h.Click(f.GenerateBtn));
    Finish(f);
    EXPECT_TRUE(ErrorBoxes().empty());
    EXPECT_EQ(f.LogMemo.Lines(), TStringList({"Preparing...", "Collecting project settings...",
                                              "loading and compressing " + folder / "sea.swf" + "...",
                                              "Generating wallpaper installer...", "Mission Accomplished."}));
    EXPECT_EQ(f.GenerateProgressBar.Position(), 100);
    EXPECT_TRUE(f.GenerateBtn.Enabled());
    auto installer = Installer();
    // Entry 0 is the installer program, entry 1 the project and entry 2 the movie. Equal stored
    // and full sizes for entry 0 show that the program is kept uncompressed.
    ASSERT_EQ(installer->Count(), 3);
    EXPECT_EQ(Check(installer->GetStream(0, false))->AsString(), stub);
    EXPECT_EQ(installer->StoredSize(0), installer->Size(0));

    WriteFileText(temp / "entry1.qvtx", Check(installer->GetStream(1, true))->AsString());
    TProject p(temp / "work");
    Check(p.LoadFromFile(temp / "entry1.qvtx"));
    // The project is loaded from a file, so the entry passes through the temporary folder. It has
    // to be removed again, or the check below that this folder is empty would fail because of the
    // test itself.
    RemoveFile(temp / "entry1.qvtx");
    EXPECT_EQ(p.FileTitle, "Sea"); // trimmed on the way
    EXPECT_EQ(p.GUID, guid);
    EXPECT_EQ(p.FlashFiles, TStringList({folder / "sea.swf"}));
    EXPECT_EQ(p.OutputFile, folder / "Sea Setup.exe");
    EXPECT_EQ(p.License, TStringList({"Terms"}));
    EXPECT_TRUE(temp.List().empty());
    // The run box is ticked by design: the shell opens the new installer.
    ASSERT_EQ(h.Shell.Executed.size(), 1u);
    EXPECT_EQ(h.Shell.Executed[0].Verb, "open");
    EXPECT_EQ(h.Shell.Executed[0].File, folder / "Sea Setup.exe");
    EXPECT_EQ(h.Shell.Executed[0].ShowCommand, 1);
    EXPECT_EQ(h.Shell.Executed[0].Owner, &f);
}

TEST_F(Generate, VideoInCapitalsAndTheRunBoxUnticked) {
    WriteFileText(folder / "CLIP.FLV", "FLV clip in capitals");
    TMainForm& f = Ready(folder / "CLIP.FLV");
    h.Click(f.RunCheckBox);
    ASSERT_TRUE(h.Click(f.GenerateBtn));
    Finish(f);
    auto installer = Installer();
    // A video needs two entries more than a movie: 3 + 2 = 5, with the player and the script after
    // the video. The capital extension must lead to the same result as a small one.
    ASSERT_EQ(installer->Count(), 5);
    EXPECT_EQ(Check(installer->GetStream(2, true))->AsString(), "FLV clip in capitals");
    EXPECT_EQ(Check(installer->GetStream(3, true))->AsString(), "FWS player");
    EXPECT_EQ(Check(installer->GetStream(4, true))->AsString(), "function SWFObject(){}");
    EXPECT_TRUE(h.Shell.Executed.empty());
}

// The last log line shows how far each run got. Without the installer program it stops at
// "Preparing...", while a missing movie is noticed when it is about to be loaded.
TEST_F(Generate, FailuresKeepTheLogAndReleaseEverything) {
    struct Case {
        const char* name;
        std::function<void(TMainForm&)> damage;
        std::string lastLine;
    };
    const Case cases[] = {
        {"installer.dat missing", [&](TMainForm&) { RemoveFile(folder / "installer.dat"); }, "Preparing..."},
        {"movie missing", [&](TMainForm&) { RemoveFile(folder / "sea.swf"); },
         "loading and compressing " + folder / "sea.swf" + "..."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TMainForm& f = Ready(folder / "sea.swf");
        WriteFileText(folder / "Sea Setup.exe", "earlier installer");
        // The file is removed after the window is complete but before the click, so the failure
        // arises in the generation and not while the project is put together.
        c.damage(f);
        h.Dialogs.MessageBoxes.clear();
        ASSERT_TRUE(h.Click(f.GenerateBtn));
        Finish(f);
        ASSERT_EQ(ErrorBoxes().size(), 1u);
        EXPECT_EQ(ErrorBoxes()[0].rfind("Cannot open file", 0), 0u);
        EXPECT_EQ(f.LogMemo.Lines().Lines.back(), c.lastLine);
        EXPECT_TRUE(f.GenerateBtn.Enabled());
        EXPECT_EQ(ReadFileText(folder / "Sea Setup.exe"), "earlier installer");
        EXPECT_TRUE(temp.List().empty());
        EXPECT_TRUE(h.Shell.Executed.empty());
        // Both files are written again, whichever was removed, so that the next case starts with a
        // full folder.
        WriteFileText(folder / "installer.dat", stub);
        WriteFileText(folder / "sea.swf", "FWS sea movie");
    }
}

TEST_F(Generate, OutputThatIsAnInputIsRefusedOnTheOutputPage) {
    // A link has a different name but leads to the same file. Together with the "/./" spelling
    // below it shows that comparing path texts is not enough to protect an input from being
    // overwritten.
    ASSERT_EQ(::symlink((folder / "sea.swf").c_str(), (folder / "Sea link.exe").c_str()), 0);
    struct Case {
        std::string output;
        std::string input;
        std::string what;
    };
    const Case cases[] = {
        {folder / "sea.swf", folder / "sea.swf", "movie"},
        {folder / "Sea link.exe", folder / "sea.swf", "movie"},
        {folder.Path() + "/./installer.dat", folder / "installer.dat", "installer program"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.output);
        TMainForm& f = Ready(folder / "sea.swf");
        h.Dialogs.AnswerFile(c.output);
        h.Click(f.ChangeFileBtn);
        // Read before the click, so the check afterwards can show that the refused run left the
        // input's bytes alone.
        const std::string before = ReadFileText(c.input);
        h.SelectTab(f.OutputSheet); // where the button is
        h.Dialogs.MessageBoxes.clear();
        ASSERT_TRUE(h.Click(f.GenerateBtn));
        EXPECT_EQ(f.PageControl.ActivePage(), &f.OutputSheet);
        ASSERT_EQ(h.Dialogs.MessageBoxes.size(), 1u);
        EXPECT_EQ(h.Dialogs.MessageBoxes[0].Text, "The output file \"" + c.output + "\" is the same file as the " +
                                                      c.what + " \"" + c.input + "\"; choose another output file.");
        EXPECT_TRUE(ErrorBoxes().empty());
        EXPECT_TRUE(f.LogMemo.Lines().Empty());
        EXPECT_EQ(ReadFileText(c.input), before);
        EXPECT_TRUE(h.Shell.Executed.empty());
    }
}

TEST_F(Generate, MovieThatIsNoFileIsRefusedOnTheFlashPage) {
    // A folder stands for every file that is no regular file: a pipe is refused the same way (the generation
    // tests show it), but here a regression would block the test instead of failing it.
    ASSERT_TRUE(CreateDir(folder / "folder.swf"));
    TMainForm& f = Ready(folder / "sea.swf");
    // Setting the field directly skips the dialog and the preview, which still shows sea.swf. The
    // click therefore has to examine the path in the field itself.
    f.FFlashFile = folder / "folder.swf"; // as a project naming it would leave it
    h.SelectTab(f.OutputSheet);
    h.Dialogs.MessageBoxes.clear();
    ASSERT_TRUE(h.Click(f.GenerateBtn));
    EXPECT_EQ(f.PageControl.ActivePage(), &f.FlashSheet);
    EXPECT_TRUE(ErrorBoxes().empty());
    ASSERT_EQ(h.Dialogs.MessageBoxes.size(), 1u);
    EXPECT_EQ(h.Dialogs.MessageBoxes[0].Text, "The movie \"" + folder / "folder.swf" + "\" is not a regular file.");
    EXPECT_FALSE(FileExists(folder / "Sea Setup.exe"));
}
