// Every way a title reaches the system, for titles that are no plain file name: typed, pasted, loaded from a project
// file, given to the command-line builder, and found in an installer that someone crafted by hand.
#include "core/FileSystem.h"
#include "core/SysUtils.h"
#include "core/SystemInfoUnit.h"
#include "installer/SilentInstall.h"
#include "maker/MainFormUnit.h"
#include "ui/headless/Headless.h"

#include "../installer/InstallerTestSupport.h"
#include "support/MinimalPe.h"
#include "support/Process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace tessary;
using namespace tessary::test;

namespace {
struct TTitleCase {
    std::string title;
    std::string typed; // what the title field holds after typing it character by character
    bool plain;        // accepted by generation, the builder and the installer
};

// The title field drops the nine characters as they are typed; everything else is judged when it is used. Titles
// are trimmed of blanks and control characters wherever they are read, so only what is inside counts.
const std::vector<TTitleCase> TitleCases = {
    {"Sea", "Sea", true},
    {"Sea Waves 2", "Sea Waves 2", true},
    {"..", "..", false},
    {".", ".", false},
    {"a\\b", "ab", false},
    {"a/b", "ab", false},
    {"C:x", "Cx", false},
    {"..\\..\\Startup", "....Startup", false},
    {"tab\there", "tabhere", false}, // an edit control takes no control characters from the keyboard
    {"be\x07ll", "bell", false},
    {"bell\x07", "bell", true}, // outer control characters are trimmed like blanks wherever a title is read
    {std::string(300, 'w'), std::string(300, 'w'), false},
    {"Sea.", "Sea.", false},
    {"CON", "CON", false},
};

const std::string BuilderProgram = std::string(TESSARY_BINARY_DIR) + "/tools/builder/tessary-build";
} // namespace

class HostileTitles : public ::testing::Test {
protected:
    TempDir folder;
    TScratchUser user; // documents and temporary folder of the installing user

    void SetUp() override {
        WriteFileText(folder / "installer.dat", MinimalPe() + StubBytes); // tessary-build takes Windows programs only
        WriteFileText(folder / "sea.swf", MovieBytes);
    }

    // Typing into the window and pressing Generate; returns the text of the one box shown, or "" when generated.
    std::string GenerateTyped(const std::string& title, bool paste, std::string* fieldText) {
        THeadless h;
        TMakerSetup setup;
        setup.Folder = folder.Path() + "/";
        TMainForm form(h.Application, setup);
        h.Application.Run(form);
        if (paste) {
            h.Paste(form.TitleEdit, title);
        } else {
            h.Type(form.TitleEdit, title);
        }
        *fieldText = form.TitleEdit.Text();
        h.SelectTab(form.FlashSheet);
        h.Dialogs.AnswerFile(folder / "sea.swf");
        h.Click(form.OpenBtn);
        h.SelectTab(form.OutputSheet);
        h.Dialogs.AnswerFile(folder / "out.exe");
        h.Click(form.ChangeFileBtn);
        h.Dialogs.MessageBoxes.clear();
        h.Click(form.GenerateBtn);
        // The installer is written on a worker; the window's timer takes its news until it has ended.
        while (form.Generating()) {
            h.FireTimer(form.GenerateTimer);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_LE(h.Dialogs.MessageBoxes.size(), 1u);
        if (h.Dialogs.MessageBoxes.empty()) {
            return "";
        }
        EXPECT_EQ(form.PageControl.ActivePage(), &form.InfoSheet);
        return h.Dialogs.MessageBoxes[0].Text;
    }
};

TEST_F(HostileTitles, TypedAndPastedIntoTheMaker) {
    for (const auto& c : TitleCases) {
        SCOPED_TRACE(testing::PrintToString(c.title.substr(0, 20)));
        std::string field;
        // Typed: the key filter takes out the nine characters, with a box each; count only Generate's box here.
        const bool typedPlain = IsPlainFileName(Trim(c.typed));
        GenerateTyped(c.title, false, &field);
        EXPECT_EQ(field, c.typed);
        if (typedPlain) {
            EXPECT_TRUE(FileExists(folder / "out.exe"));
        }
        RemoveFile(folder / "out.exe");

        // Pasted: no filter; Generate refuses what is no plain file name with the field's own message.
        std::string box = GenerateTyped(c.title, true, &field);
        EXPECT_EQ(field, c.title);
        EXPECT_EQ(box, c.plain ? "" : InvalidFileNameMessage);
        EXPECT_EQ(FileExists(folder / "out.exe"), c.plain);
        RemoveFile(folder / "out.exe");
    }
}

TEST_F(HostileTitles, LoadedShownUnfilteredThenRefusedByBuilderAndInstaller) {
    for (const auto& c : TitleCases) {
        SCOPED_TRACE(testing::PrintToString(c.title.substr(0, 20)));
        TProject project = SampleProject(c.title, folder / "sea.swf");
        project.OutputFile = folder / "out.exe";
        project.IniFileName = folder / "work";
        project.SaveToFile(folder / "p.qvtx");

        // The maker shows a loaded title as it is.
        THeadless h;
        TMakerSetup setup;
        setup.Folder = folder.Path() + "/";
        TMainForm form(h.Application, setup);
        h.Application.Run(form);
        form.LoadProject(folder / "p.qvtx");
        EXPECT_EQ(form.TitleEdit.Text(), Trim(c.title));

        // The command-line builder applies the same check.
        ProcessResult built = RunProcess(
            {BuilderProgram, folder / "p.qvtx", "--stub", folder / "installer.dat", "--data", folder.Path()});
        EXPECT_EQ(built.exitCode, c.plain ? 0 : 3) << built.err;
        EXPECT_EQ(FileExists(folder / "out.exe"), c.plain);
        RemoveFile(folder / "out.exe");

        // An installer crafted around the builder: the install refuses before writing anything.
        const std::string exe = BuildInstaller(folder, folder / "crafted.exe", project);
        TSystemInfo info;
        TRecordingActiveDesktop desktop;
        TRecordingUninstallSystem registry;
        EXPECT_EQ(RunSilentInstall(exe, "", info, MachineOf(desktop, registry)), c.plain ? ExitInstalled : ExitFailed);
        const auto installed = ListFolder(user.Documents.Path());
        EXPECT_EQ(installed.empty(), !c.plain);
        std::filesystem::remove_all(user.Documents.Path() + "/Zizid Averovozos");
    }
}
