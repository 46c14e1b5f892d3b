/*
 * Runs the installer generator on real files in the fixture's folders and checks both the package
 * it writes and the traces it leaves. Two cheap checks, one on the typed inputs and one on the
 * files behind them, are tried first on their own; the file check is then compared with what the
 * generator itself refuses. A generating run takes a set of paths plus a host object, which
 * records log lines and progress and can ask for a stop. Tests that generate several times in a
 * loop share that one host, so they clear the records they depend on before each pass.
 */
#include "maker/generation/InstallerBuilder.h"

#include "core/Exceptions.h"
#include "core/FileSystem.h"
#include "core/SysUtils.h"

#include "BuilderFixture.h"

#include <sys/stat.h>
#include <unistd.h>

using namespace tessary;
using namespace tessary::test;

namespace {
// Stands in for the user interface during a run. It keeps what the generator reports in the order
// it came, so a test can tell how far a run got from the last line logged.
class TRecordingHost : public IGenerateHost {
public:
    std::vector<std::string> Lines;
    TProject Project{"unused"};
    void Log(const std::string& line) override { Lines.push_back(line); }
    // The ini name is derived from the path asked for and set before saving, so SaveToFile already
    // sees it: a path "a" gives "a.ini". The change stays in Project after the call.
    void SaveProject(const std::string& path) override {
        Project.IniFileName = path + ".ini";
        Project.SaveToFile(path);
    }
    // Pairs of done and total, one for each Progress call. StopRequested also reads the length of
    // this list, so pairs left from an earlier run would bring the next stop forward.
    std::vector<std::pair<std::int64_t, std::int64_t>> Progressed;
    int StopAfter = -1; // progress calls before a stop is asked for; -1 never
    void Progress(std::int64_t done, std::int64_t total) override { Progressed.emplace_back(done, total); }
    // With StopAfter 0 the very first question is answered yes, before any progress; with 3 it is
    // yes once three pairs are recorded. The sign is tested first so that -1 can't count as
    // already reached.
    bool StopRequested() override { return StopAfter >= 0 && static_cast<int>(Progressed.size()) >= StopAfter; }
};
} // namespace

TEST(GenerateInputs, ChecksInOrderWithTheirPages) {
    struct Case {
        const char* output;
        const char* flash;
        std::string title;
        // Empty means the inputs are accepted, and then the message is not compared.
        std::optional<TProjectPage> page;
        std::string message;
    };
    // The first failing check decides the answer: with all three inputs empty only the output file
    // is reported, and with output given but flash and title empty only the Flash file. A title of
    // nothing but white space counts as missing, while "  Sea  " passes. Path separators, a colon,
    // a control character or ".." make a title unusable as a file name.
    const Case cases[] = {
        {"", "", "", TProjectPage::Output, "Please assign an ouput file name."},
        {"", "m.swf", "T", TProjectPage::Output, "Please assign an ouput file name."},
        {"o.exe", "", "", TProjectPage::Flash, "Please assign a Flash file to this project."},
        {"o.exe", "m.swf", "", TProjectPage::Info, "Please input your wallpaper title."},
        {"o.exe", "m.swf", " \t\r\n", TProjectPage::Info, "Please input your wallpaper title."},
        {"o.exe", "m.swf", "..", TProjectPage::Info, InvalidFileNameMessage},
        {"o.exe", "m.swf", "..\\..\\Windows", TProjectPage::Info, InvalidFileNameMessage},
        {"o.exe", "m.swf", "a/b", TProjectPage::Info, InvalidFileNameMessage},
        {"o.exe", "m.swf", "C:x", TProjectPage::Info, InvalidFileNameMessage},
        {"o.exe", "m.swf", "tab\there", TProjectPage::Info, InvalidFileNameMessage},
        {"o.exe", "m.swf", "  Sea  ", std::nullopt, ""},
        {"o.exe", "missing.txt", "Sea", std::nullopt, ""}, // only emptiness is checked, not existence
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        auto problem = CheckGenerateInputs(c.output, c.flash, c.title);
        // Must be an ASSERT: once both sides agree, a reported problem guarantees that c.page
        // holds a value, which the dereference below relies on.
        ASSERT_EQ(problem.has_value(), c.page.has_value());
        if (problem) {
            EXPECT_EQ(problem->Page, *c.page);
            EXPECT_EQ(problem->Message, c.message);
        }
    }
}

// The test framework builds a new fixture object for each test, so the host starts without lines,
// progress or a stop request every time.
class Generation : public BuilderFixture {
protected:
    TRecordingHost host;
    // Gives a complete, valid set of paths which tests then spoil one field at a time. FlashFile
    // and MovieFile start out equal; a test that changes only one of them shows which one is read.
    TGenerateFiles Files(const std::string& movieName) {
        TGenerateFiles f;
        f.Stub = dir / "installer.dat";
        f.DataFolder = data;
        f.FlashFile = dir / movieName;
        f.MovieFile = f.FlashFile;
        f.OutputFile = dir / "out.exe";
        return f;
    }
};

TEST_F(Generation, MovieInstallerHasThreeEntries) {
    host.Project.FileTitle = "Sea";
    host.Project.FlashFiles.Add(dir / "sea.swf");
    GenerateInstaller(Files("sea.swf"), host);

    // The whole log is compared, so an extra, missing or reordered line fails. In these
    // expressions / binds tighter than +, so the path is joined before the text around it is
    // added.
    EXPECT_EQ(host.Lines, (std::vector<std::string>{"Preparing...", "Collecting project settings...",
                                                    "loading and compressing " + dir / "sea.swf" + "...",
                                                    "Generating wallpaper installer...", "Mission Accomplished."}));
    auto installer = ReadPackage(dir / "out.exe");
    ASSERT_EQ(installer->Count(), 3);
    // Equal sizes show that entry 0, the installer program, is stored uncompressed. That is why it
    // is read with false below, while the movie in entry 2 is read with true.
    EXPECT_EQ(installer->StoredSize(0), installer->Size(0));
    EXPECT_EQ(Check(installer->GetStream(0, false))->AsString(), stub);
    EXPECT_EQ(ReadFileText(dir / "out.exe").substr(0, stub.size()), stub); // runs as the installer program
    EXPECT_EQ(Check(installer->GetStream(2, true))->AsString(), movie);
    EXPECT_EQ(ProjectOf(*installer).FileTitle, "Sea");
    EXPECT_TRUE(temp.List().empty()); // temporary project file deleted
}

// The file name ends in ".FLV", so this also shows that the choice between video and Flash movie
// ignores case. A video brings two more entries, 3 and 4, after the three that a Flash movie gets.
TEST_F(Generation, VideoNamedInCapitalsAddsThePlayerFiles) {
    GenerateInstaller(Files("CLIP.FLV"), host);
    auto installer = ReadPackage(dir / "out.exe");
    ASSERT_EQ(installer->Count(), 5);
    EXPECT_EQ(Check(installer->GetStream(3, true))->AsString(), player);
    EXPECT_EQ(Check(installer->GetStream(4, true))->AsString(), script);
    // Starts at 1 because entry 0 is stored as it is. The sizes need only differ, since very small
    // data can grow when compressed.
    for (int i = 1; i < 5; ++i) {
        EXPECT_NE(installer->StoredSize(i), installer->Size(i)) << "entry " << i << " must be compressed";
    }
}

TEST_F(Generation, FailuresLeaveNoOutputAndNoTemporaryFile) {
    struct Case {
        const char* name;
        std::function<void(TGenerateFiles&)> damage;
        std::string lastLine;
        std::string messageStart;
    };
    // The cases fail at successively later points, and lastLine pins each one down. A missing
    // program stops the run right after "Preparing...", a missing movie after its own loading
    // line. A missing player file still shows the movie's line as the last, so the player files
    // are not announced before they are opened.
    const Case cases[] = {
        {"installer.dat missing", [&](TGenerateFiles& f) { f.Stub = dir / "none.dat"; }, "Preparing...",
         "Cannot open file \"" + dir / "none.dat" + "\". "},
        {"movie missing", [&](TGenerateFiles& f) { f.MovieFile = f.FlashFile = dir / "gone.swf"; },
         "loading and compressing " + dir / "gone.swf" + "...", "Cannot open file \"" + dir / "gone.swf"},
        {"player missing", [&](TGenerateFiles& f) { f.DataFolder = dir / "nowhere/"; },
         "loading and compressing " + dir / "CLIP.FLV" + "...", "Cannot open file \"" + dir / "nowhere/FLVPlayer.swf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Written anew for each case, so that every failure is tested against an output file that
        // already exists and must survive.
        WriteFileText(dir / "out.exe", "earlier installer");
        TGenerateFiles f = Files("CLIP.FLV");
        c.damage(f);
        host.Lines.clear();
        try {
            GenerateInstaller(f, host);
            ADD_FAILURE() << "no error";
        } catch (const Exception& e) {
            // Searching backwards from position 0 can match only at the start, so this is a
            // "starts with" test. The reason that follows the file name is left open.
            EXPECT_EQ(std::string(e.what()).rfind(c.messageStart, 0), 0u) << e.what();
        }
        ASSERT_FALSE(host.Lines.empty());
        EXPECT_EQ(host.Lines.back(), c.lastLine);
        EXPECT_EQ(ReadFileText(dir / "out.exe"), "earlier installer");
        EXPECT_TRUE(temp.List().empty());
        // The temporary folder was checked above; this looks in the output's own folder for a
        // half-written file left beside out.exe.
        for (const auto& name : dir.List()) {
            EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
        }
    }
}

TEST_F(Generation, ExistingOutputIsReplacedWhole) {
    // Chosen to be longer than the new installer. If the old file were overwritten in place
    // without being cut, its tail would remain and the size would still be 200000.
    WriteFileText(dir / "out.exe", std::string(200000, 'x'));
    GenerateInstaller(Files("sea.swf"), host);
    auto installer = ReadPackage(dir / "out.exe");
    EXPECT_EQ(installer->Count(), 3);
    EXPECT_LT(ReadFileText(dir / "out.exe").size(), 200000u);
}

TEST_F(Generation, UnwritableOutputFailsBeforeAnyWork) {
    TGenerateFiles f = Files("sea.swf");
    f.OutputFile = dir / "no/such/folder/out.exe";
    try {
        GenerateInstaller(f, host);
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Cannot create file \"" + f.OutputFile + "\". ", 0), 0u);
    }
    // Only the first line may appear: the output is found to be unwritable before the project
    // settings are collected, so no time goes into compressing.
    EXPECT_EQ(host.Lines, std::vector<std::string>{"Preparing..."});
    EXPECT_TRUE(temp.List().empty());
}

TEST_F(Generation, OutputThatIsAnInputIsRefusedBeforeAnythingIsWritten) {
    // A hard link has a path of its own but shares the file with sea.swf, and the symbolic link
    // below leads to the installer program. Comparing path texts would miss both, and writing the
    // output could destroy an input.
    ASSERT_EQ(::link((dir / "sea.swf").c_str(), (dir / "hard-link.exe").c_str()), 0);
    ASSERT_EQ(::symlink((dir / "installer.dat").c_str(), (dir / "stub-link.exe").c_str()), 0);
    WriteFileText(dir / "sea.qvtx", "project bytes");
    struct Case {
        const char* name;
        std::string movie; // named by the project
        std::string output;
        std::string project;
        std::string input; // the input the message names
        std::string what;
    };
    // The player file cases use CLIP.FLV because those files are inputs only for a video. The
    // message quotes the output as it was given but the input under its own name, as with
    // "/./sea.swf" against sea.swf.
    const Case cases[] = {
        {"the movie itself", "sea.swf", dir / "sea.swf", "", dir / "sea.swf", "movie"},
        {"the movie spelt with ./", "sea.swf", dir.Path() + "/./sea.swf", "", dir / "sea.swf", "movie"},
        {"a hard link to the movie", "sea.swf", dir / "hard-link.exe", "", dir / "sea.swf", "movie"},
        {"a link to the installer program", "sea.swf", dir / "stub-link.exe", "", dir / "installer.dat",
         "installer program"},
        {"a player file", "CLIP.FLV", dir / "FLVPlayer.swf", "", data + "FLVPlayer.swf", "player file"},
        {"the script", "CLIP.FLV", dir / "swfobject.js", "", data + "swfobject.js", "player file"},
        {"the project file", "sea.swf", dir / "sea.qvtx", dir / "sea.qvtx", dir / "sea.qvtx", "project file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TGenerateFiles f = Files(c.movie);
        f.OutputFile = c.output;
        const std::string before = ReadFileText(c.input);
        auto problem = CheckGenerateFiles(f, c.project);
        ASSERT_TRUE(problem.has_value());
        EXPECT_EQ(problem->Page, TProjectPage::Output);
        EXPECT_EQ(problem->Message, "The output file \"" + c.output + "\" is the same file as the " + c.what + " \"" +
                                        c.input + "\"; choose another output file.");
        // GenerateInstaller is not given the project file's path, so only CheckGenerateFiles can
        // catch that case. In the others the refusal comes even before "Preparing..." is logged.
        if (c.project.empty()) { // the generation itself refuses too, as its last guard
            host.Lines.clear();
            EXPECT_THROW(GenerateInstaller(f, host), Exception);
            EXPECT_TRUE(host.Lines.empty());
        }
        EXPECT_EQ(ReadFileText(c.input), before);
    }
    TGenerateFiles fresh = Files("sea.swf");
    EXPECT_FALSE(CheckGenerateFiles(fresh, dir / "sea.qvtx").has_value()); // out.exe does not exist yet
    WriteFileText(fresh.OutputFile, "an earlier installer");
    EXPECT_FALSE(CheckGenerateFiles(fresh, dir / "sea.qvtx").has_value()); // replacing it is the point
}

TEST_F(Generation, InputsThatAreNotFilesOrEmptyAreRefused) {
    // Opening a pipe for reading normally waits for a writer, so a check that opened the file to
    // examine it would hang here instead of failing.
    ASSERT_EQ(::mkfifo((dir / "pipe.swf").c_str(), 0600), 0);
    ASSERT_EQ(::mkdir((dir / "folder.swf").c_str(), 0755), 0);
    WriteFileText(dir / "empty.swf", "");
    WriteFileText(dir / "empty.dat", "");
    struct Case {
        const char* name;
        std::function<void(TGenerateFiles&)> edit;
        TProjectPage page;
        std::string message;
    };
    // The movie cases change MovieFile alone and leave FlashFile on a good file, so it is
    // MovieFile that the check examines. A bad movie sends the user to the Flash page, a bad
    // installer program to the Output page.
    const Case cases[] = {
        {"a pipe", [&](TGenerateFiles& f) { f.MovieFile = dir / "pipe.swf"; }, TProjectPage::Flash,
         "The movie \"" + dir / "pipe.swf" + "\" is not a regular file."},
        {"a device", [&](TGenerateFiles& f) { f.MovieFile = "/dev/zero"; }, TProjectPage::Flash,
         "The movie \"/dev/zero\" is not a regular file."},
        {"a folder", [&](TGenerateFiles& f) { f.MovieFile = dir / "folder.swf"; }, TProjectPage::Flash,
         "The movie \"" + dir / "folder.swf" + "\" is not a regular file."},
        {"an empty movie", [&](TGenerateFiles& f) { f.MovieFile = dir / "empty.swf"; }, TProjectPage::Flash,
         "The movie \"" + dir / "empty.swf" + "\" is empty."},
        {"an empty installer program", [&](TGenerateFiles& f) { f.Stub = dir / "empty.dat"; }, TProjectPage::Output,
         "The installer program \"" + dir / "empty.dat" + "\" is empty."},
        {"the installer program a device", [&](TGenerateFiles& f) { f.Stub = "/dev/zero"; }, TProjectPage::Output,
         "The installer program \"/dev/zero\" is not a regular file."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TGenerateFiles f = Files("sea.swf");
        c.edit(f);
        auto problem = CheckGenerateFiles(f);
        ASSERT_TRUE(problem.has_value());
        EXPECT_EQ(problem->Page, c.page);
        EXPECT_EQ(problem->Message, c.message);
        // Either path may be the one that was edited, so both are looked at. Reading /dev/zero has
        // no end, and a missed refusal would hang the test.
        if (FileStatus(f.MovieFile).Kind == TFileKind::Other || FileStatus(f.Stub).Kind == TFileKind::Other) {
            continue; // generating from a pipe is tried through the builder, under a time limit
        }
        host.Lines.clear();
        try {
            GenerateInstaller(f, host);
            ADD_FAILURE() << "no error";
        } catch (const Exception& e) {
            EXPECT_EQ(e.what(), c.message);
        }
        EXPECT_TRUE(host.Lines.empty());
        EXPECT_FALSE(FileExists(f.OutputFile));
    }
}

TEST_F(Generation, ProgressCountsTheInputsAndTheResultDoesNotDependOnThreads) {
    // A video of several blocks, half text and half noise, so that both ways of compressing are used.
    std::string movie = video + std::string(3 << 20, 'm');
    // A fixed seed gives the same noise on every run, and the unsigned arithmetic wraps by
    // definition. The first step gives 1103527590, which shifted by 16 is 16838, stored as the
    // byte 0xC6. The shift skips the low bits, which repeat quickly in this kind of generator.
    std::uint32_t seed = 1;
    for (std::size_t i = movie.size() / 2; i < movie.size(); ++i) {
        seed = seed * 1103515245u + 12345u;
        movie[i] = static_cast<char>(seed >> 16);
    }
    WriteFileText(dir / "big.flv", movie);
    host.Project.FileTitle = "Sea";
    std::string first;
    // The single-threaded run comes first and supplies the reference bytes; the run with four
    // threads must match them exactly, whatever order its blocks finish in.
    for (int threads : {1, 4}) {
        SCOPED_TRACE(threads);
        host.Progressed.clear();
        TGenerateFiles f = Files("big.flv");
        f.Threads = threads;
        GenerateInstaller(f, host);
        const std::string bytes = ReadFileText(f.OutputFile);
        if (first.empty()) {
            first = bytes;
        }
        EXPECT_EQ(bytes, first);
        ASSERT_GE(host.Progressed.size(), 4u);
        // Progress may stand still but not go back, and may not pass its total. Starting at 1
        // gives each pair a predecessor to compare with.
        for (std::size_t i = 1; i < host.Progressed.size(); ++i) {
            EXPECT_GE(host.Progressed[i].first, host.Progressed[i - 1].first);
            EXPECT_LE(host.Progressed[i].first, host.Progressed[i].second);
        }
        EXPECT_EQ(host.Progressed.back().first, host.Progressed.back().second);
        // Every input counted: the program, the movie, the player files and the project file.
        EXPECT_GT(host.Progressed.back().second,
                  static_cast<std::int64_t>(stub.size() + movie.size() + player.size() + script.size()));
    }
    auto installer = ReadPackage(dir / "out.exe");
    EXPECT_EQ(Check(installer->GetStream(2, true))->AsString(), movie);
}

TEST_F(Generation, AStopLeavesNoOutputAndNoTemporaryFile) {
    WriteFileText(dir / "big.flv", video + std::string(3 << 20, 'v'));
    // 0 asks for the stop before any progress is reported, 1 and 3 after work has begun, so
    // cleaning up is tested at different stages.
    for (int stopAfter : {0, 1, 3}) {
        SCOPED_TRACE(stopAfter);
        WriteFileText(dir / "out.exe", "earlier installer");
        // Taken after the earlier installer is written, so the listing includes it. Comparing
        // whole listings afterwards catches a leftover file under any name.
        const auto before = dir.List();
        // Without this the pairs from the pass before would still count, and the stop would come
        // too early.
        host.Progressed.clear();
        host.StopAfter = stopAfter;
        // The exact type matters: a stop is reported as EAborted, which lets a caller tell it from
        // a real failure.
        EXPECT_THROW(GenerateInstaller(Files("big.flv"), host), EAborted);
        EXPECT_EQ(ReadFileText(dir / "out.exe"), "earlier installer");
        EXPECT_EQ(dir.List(), before);
        EXPECT_TRUE(temp.List().empty());
        EXPECT_NE(host.Lines.back(), "Mission Accomplished.");
    }
    EXPECT_EQ(EAborted().Message(), "Stopped by the user");
}
