/*
 * Starts the wizard on installers built by each test, sound or damaged, and checks what the user
 * sees and what is left on disk. A test makes the file, gives its path to the fake platform as the
 * module, constructs the form and runs it on the headless application, so the module has to be set
 * before the form starts. The damaged installers come from a table in which a row makes one file
 * and names the message it must cause. The remaining tests drive the window of a slow check with a
 * fake clock, and load a package twice without any form.
 */
#include "installer/StartUp.h"
#include "core/DecompileUnit.h"
#include "core/Exceptions.h"
#include "core/ProjectUnit.h"
#include "core/SysUtils.h"
#include "installer/InstallerFormUnit.h"
#include "ui/headless/Headless.h"

#include "InstallerTestSupport.h"

#include <gtest/gtest.h>

using namespace tessary;
using namespace tessary::test;

namespace {

class StartUp : public ::testing::Test {
protected:
    // Members are constructed in the order they are declared, so this folder is made before user.
    // The installers built in it stay out of user.Temp, which the tests expect to find empty.
    TempDir packages; // before the user's own temporary folder takes effect
    TScratchUser user;
    THeadless h;
    TFakePlatform platform;

    std::vector<std::string> ErrorBoxes() const { return h.Dialogs.ErrorTexts(); }
};

} // namespace

TEST_F(StartUp, TitlesTheWizardAndCopiesTheLicence) {
    // The byte E9 stands on both sides of a t. A hex escape goes on for as long as hex digits
    // follow, and t is not one, so the literal need not be split. The same bytes have to come back
    // in the captions below.
    TProject project = SampleProject("Blue Lagoon \xE9t\xE9", "a.swf");
    project.ShowLicense = true;
    project.License.Add("First term.");
    // A blank line between two others: the memo must show three lines, not two.
    project.License.Add("");
    project.License.Add("Second term.");
    platform.Module = BuildInstaller(packages, packages / "setup.exe", project);

    TInstallerForm form(h.Application, platform);
    h.Application.Run(form);

    EXPECT_TRUE(ErrorBoxes().empty());
    EXPECT_EQ(form.TitleLabel.Caption(), "Welcome to Blue Lagoon \xE9t\xE9 Setup Wizard");
    EXPECT_EQ(form.CompleteLabel.Caption(), "Completing the Blue Lagoon \xE9t\xE9 Setup Wizard");
    EXPECT_EQ(form.Caption(), "Blue Lagoon \xE9t\xE9 Setup Wizard");
    EXPECT_EQ(h.Application.Title(), "Blue Lagoon \xE9t\xE9 Setup Wizard");
    EXPECT_EQ(form.LicenseMemo.Lines().Lines, (std::vector<std::string>{"First term.", "", "Second term."}));
    EXPECT_EQ(form.PageControl.ActivePage(), &form.InfoSheet);
    // The package stays for the install; both temporary files are gone.
    ASSERT_NE(form.Package(), nullptr);
    // Three entries: the program at 0, the project at 1 and the movie at 2, which is read back
    // below in its inflated form.
    EXPECT_EQ(form.Package()->Count(), 3);
    EXPECT_EQ(Check(form.Package()->GetStream(2, true))->AsString(), MovieBytes);
    // Checked while the form and its package are still alive, so the package cannot depend on a
    // temporary file any more.
    EXPECT_TRUE(ListFolder(user.Temp.Path()).empty());
}

TEST_F(StartUp, LicenceTextIgnoredWhenNotShown) {
    TProject project = SampleProject("Sea", "a.swf");
    // The project carries licence text, but this test does not turn ShowLicense on. The memo has
    // to stay empty, so the flag decides and not the presence of text.
    project.License.Add("not shown");
    platform.Module = BuildInstaller(packages, packages / "setup.exe", project);
    TInstallerForm form(h.Application, platform);
    h.Application.Run(form);
    EXPECT_TRUE(form.LicenseMemo.Lines().Empty());
    EXPECT_EQ(form.Caption(), "Sea Setup Wizard");
}

// Each damaged installer fails start-up with its message, leaves the design captions and no temporary file.
struct DamageCase {
    // Becomes the last part of the test's name, so it has to be unique in the table and made of
    // letters and digits.
    const char* Name;
    // A plain function pointer, so the lambdas in the table cannot capture anything: they get the
    // folder to write in and return the path to start from. The path need not exist, as the first
    // row shows.
    std::string (*Make)(const TempDir& dir);
    // Only the beginning of the reader's message, which the test expects straight after the
    // opening bracket in the box.
    const char* MessageStart;
};

const DamageCase DamageCases[] = {
    {"Missing", [](const TempDir& dir) { return dir / "missing.exe"; }, "Cannot open file \""},
    {"TooShort",
     [](const TempDir& dir) {
         WriteFileText(dir / "short.exe", "MZ");
         return dir / "short.exe";
     },
     "Stream read error"},
    {"StubAlone",
     [](const TempDir& dir) {
         // A program with a trailer that claims more data than there is.
         WriteFileText(dir / "stub.exe", std::string("MZ\x90\x00\x03\x00\x00\x00\x04\x00\x00\x00", 12));
         return dir / "stub.exe";
     },
     "Stream read error"},
    {"Truncated",
     [](const TempDir& dir) {
         const std::string full = ReadFileText(BuildInstaller(dir, dir / "full.exe", SampleProject("Sea", "a.swf")));
         // Keeps the first half, so whatever a sound installer has at its end is lost.
         WriteFileText(dir / "cut.exe", full.substr(0, full.size() / 2));
         return dir / "cut.exe";
     },
     "Stream read error"},
    {"ProjectEntryMissing",
     [](const TempDir& dir) {
         // The program alone in a well-formed package: no project to extract, which is damage, not an empty project.
         TCompileStream writer;
         AddBytes(writer, StubBytes, false);
         const auto& bytes = writer.Compile().Bytes();
         Check(WriteWholeFile(dir / "alone.exe", bytes.data(), bytes.size()));
         return dir / "alone.exe";
     },
     "Stream read error"},
    {"ProjectEntryNoProject",
     [](const TempDir& dir) {
         // Entry 1 inflates fine and is written out, but it is no project file: the extracted file must still go.
         return BuildInstaller(dir, dir / "bad.exe", SampleProject("Sea", "a.swf"), std::string("hello, world"));
     },
     "Stream read error"},
    {"ProgramAndProjectOnly",
     [](const TempDir& dir) {
         // Well formed, with a project, but without the movie the project names.
         TDecompileStream full;
         TFileStream file(BuildInstaller(dir, dir / "full.exe", SampleProject("Sea", "a.swf")),
                          TFileStream::Mode::OpenReadShared);
         // The project is taken from a sound installer and put back unchanged, so the missing
         // third entry is the one thing that can make start-up fail.
         Check(full.Decompile(file));
         TCompileStream two;
         AddBytes(two, StubBytes, false);
         AddBytes(two, Check(full.GetStream(1, true))->AsString(), true);
         const auto& bytes = two.Compile().Bytes();
         Check(WriteWholeFile(dir / "two.exe", bytes.data(), bytes.size()));
         return dir / "two.exe";
     },
     "Stream read error"},
    // Damage past the project: found before the first page, whatever entry it is in.
    {"MovieByteFlipped",
     [](const TempDir& dir) {
         const std::string path = BuildInstaller(dir, dir / "flip.exe", SampleProject("Sea", "a.swf"));
         // The damage is done in place on the finished file, so the path already held still names
         // the installer to start.
         DamageEntry(path, EntryIndex(TInstallerEntry::Movie), TEntryDamage::FlippedByte);
         return path;
     },
     ""},
    {"LiveFileByteFlipped",
     [](const TempDir& dir) {
         const std::string path = BuildInstaller(dir, dir / "live.exe", SampleProject("Sea", "a.swf"), std::nullopt,
                                                 false, SampleLiveFiles);
         // LiveFileEntryIndex turns a live file's place among the live files, counted from 0, into
         // its entry in the whole package.
         DamageEntry(path, LiveFileEntryIndex(0), TEntryDamage::FlippedByte);
         return path;
     },
     ""},
    {"LiveFileSizeLie",
     [](const TempDir& dir) {
         const std::string path = BuildInstaller(dir, dir / "lie.exe", SampleProject("Sea", "a.flv"), std::nullopt,
                                                 false, SampleLiveFiles);
         DamageEntry(path, LiveFileEntryIndex(2), TEntryDamage::SizeLie);
         return path;
     },
     "Stream read error"},
    {"ProjectWithoutColours",
     [](const TempDir& dir) {
         // The project file is itself a package: the settings text first, then two more entries.
         // These settings hold a title and no numbers, and the expected message shows that a
         // missing number is refused instead of being read as zero.
         TCompileStream project;
         AddBytes(project, "[Settings]\r\nFileTitle=Half\r\n", true);
         AddBytes(project, "", true);
         AddBytes(project, "", true);
         const auto& bytes = project.Compile().Bytes();
         return BuildInstaller(dir, dir / "half.exe", SampleProject("Sea", "a.swf"),
                               std::string(bytes.begin(), bytes.end()));
     },
     "'' is not a valid integer value"},
};

// Takes its parameter through WithParamInterface because StartUp already derives from
// ::testing::Test; TestWithParam would bring in that base a second time.
class DamagedInstaller : public StartUp, public ::testing::WithParamInterface<DamageCase> {};

// One box that blames the installer file and quotes the reader's message; then the program ends without a wizard.
TEST_P(DamagedInstaller, SaysTheFileIsDamagedAndEnds) {
    platform.Module = GetParam().Make(packages);
    TInstallerForm form(h.Application, platform);
    h.Application.Run(form);

    const auto errors = ErrorBoxes();
    // Stops here when the count is wrong, because errors[0] is read below.
    ASSERT_EQ(errors.size(), 1u);
    const std::string start =
        "The installer file is damaged and cannot be used (" + std::string(GetParam().MessageStart);
    // A search backwards from position 0 can match only at the very start, so a result of 0 means
    // the text begins with this prefix.
    EXPECT_EQ(errors[0].rfind(start, 0), 0u) << errors[0];
    // The expected ending is 40 characters long: two for the bracket and full stop, four for the
    // line ends and 34 for the sentence. The middle of the message is left unchecked.
    EXPECT_EQ(errors[0].substr(errors[0].size() - 40), ").\r\n\r\nPlease obtain the installer again.");
    EXPECT_FALSE(form.Visible());
    EXPECT_TRUE(h.Application.Terminated());
    EXPECT_EQ(form.Package(), nullptr);
    // A failed start must leave no trace: no temporary file, nothing in the documents folder and
    // no call to the desktop.
    EXPECT_TRUE(ListFolder(user.Temp.Path()).empty());
    EXPECT_TRUE(ListFolder(user.Documents.Path()).empty());
    EXPECT_TRUE(platform.Desktop.Calls.empty());
}

// Makes one test for each row and names it after the row, so a failure report tells which damage
// was missed.
INSTANTIATE_TEST_SUITE_P(Packages, DamagedInstaller, ::testing::ValuesIn(DamageCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// A check that ends within half a second shows nothing; a longer one shows the window, which follows the percentage.
TEST_F(StartUp, TheVerifyWindowAppearsOnlyWhenTheCheckTakesLong) {
    struct Case {
        std::uint32_t Tick; // milliseconds between readings of the clock
        bool Shown;
    };
    for (const Case c : {Case{50, false}, Case{200, true}}) {
        SCOPED_TRACE(c.Tick);
        // Both passes share the fixture's platform, so the clock goes back to zero before each.
        platform.Clock = 0;
        platform.Tick = c.Tick;
        TVerifyWindow window(h.Application, platform);
        std::vector<std::string> captions;
        // The 250 comes twice to show that a repeated step is harmless, and 999 of 1000 must read
        // 99 %, so the percentage is cut off and not rounded up. With 200 ms a reading, the steps
        // at 0 and 100 still pass without a window and 250 is the first to show, as 25 %.
        for (std::int64_t done : {0, 100, 250, 250, 999, 1000}) {
            window.Progress(done, 1000);
            // Notes a caption only when it differs from the last one noted, so the second 250 adds
            // nothing to the list.
            if (window.Visible() && (captions.empty() || captions.back() != window.Label.Caption())) {
                captions.push_back(window.Label.Caption());
            }
        }
        EXPECT_EQ(window.Visible(), c.Shown);
        if (c.Shown) {
            EXPECT_EQ(captions, (std::vector<std::string>{"Verifying the installer... 25 %", "Verifying the installer... 99 %",
                                                          "Verifying the installer... 100 %"}));
        }
    }
    // Through the wizard's start: the window comes and goes before the first page, which then shows as always.
    platform.Clock = 0;
    // A whole second passes between readings, well over the half second, so the window is sure to
    // be due.
    platform.Tick = 1000;
    platform.Module = BuildInstaller(packages, packages / "setup.exe", SampleProject("Sea", "a.flv"));
    // The window is gone again by the time Run returns. The count of processed messages is the
    // trace it leaves, so it is read before and compared after.
    const int before = h.Windows.ProcessMessagesCount;
    TInstallerForm form(h.Application, platform);
    h.Application.Run(form);
    EXPECT_TRUE(ErrorBoxes().empty());
    EXPECT_GT(h.Windows.ProcessMessagesCount, before);
    EXPECT_EQ(form.PageControl.ActivePage(), &form.InfoSheet);
}

TEST(StartUpPackage, TwoStartsUseDifferentTemporaryFilesAndLeaveNone) {
    TempDir temp, dir;
    const std::string exe = BuildInstaller(dir, dir / "setup.exe", SampleProject("Sea", "a.swf"));
    // Both paths are taken before either package is loaded, as with two installers started at the
    // same moment.
    TProject first(NewTemporaryPath(temp.Path() + "/")), second(NewTemporaryPath(temp.Path() + "/"));
    EXPECT_NE(first.IniFileName, second.IniFileName);
    TDecompileStream a, b;
    Check(LoadInstallerPackage(exe, temp.Path() + "/", a, first));
    Check(LoadInstallerPackage(exe, temp.Path() + "/", b, second));
    EXPECT_EQ(first.FileTitle, "Sea");
    EXPECT_EQ(second.FlashFiles.Lines, std::vector<std::string>{"a.swf"});
    // Both packages are still alive here, so neither needs its extracted project file once loading
    // has ended.
    EXPECT_TRUE(temp.List().empty());
}
