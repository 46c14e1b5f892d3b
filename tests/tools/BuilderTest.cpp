// The command-line builder through its process interface: arguments, exit codes, messages and bytes.
#include "core/Exceptions.h"
#include "core/FileSystem.h"
#include "core/InstallerPackage.h"
#include "core/SysUtils.h"

#include "BuilderFixture.h"
#include "support/ListFolder.h"
#include "support/MinimalPe.h"
#include "support/Process.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>

#include <sys/stat.h>
#include <sys/sysmacros.h>

using namespace tessary;
using namespace tessary::test;

namespace {
const std::string BuilderProgram = std::string(TESSARY_BINARY_DIR) + "/tools/builder/tessary-build";

} // namespace

class Builder : public BuilderFixture {
protected:
    std::string projectPath = dir / "sea.qvtx";

    TProject SeaProject(const std::string& movie) {
        TProject p(temp / "work");
        p.GUID = "{11111111-2222-3333-4444-555555555555}";
        p.FlashFiles.Add(movie);
        p.FlashFiles.Add("ignored-second.swf");
        p.FileTitle = "Sea";
        p.ShowLicense = true;
        p.License = TStringList({"Terms"});
        p.OutputFile = dir / "from-project.exe";
        p.Loop = true;
        p.Version = 1;
        return p;
    }

    ProcessResult Run(std::vector<std::string> args) {
        args.insert(args.begin(), BuilderProgram);
        return RunProcess(args, {"TMPDIR=" + temp.Path()});
    }
    std::vector<std::string> Common() { return {"--stub", dir / "installer.dat", "--data", dir.Path()}; }
    // The project built to output with the fixture's stub and data, under a time limit: a regression that blocks on
    // a pipe or reads a device forever ends as exit code 124.
    ProcessResult BuildTo(const std::string& output) {
        auto args = Common();
        args.insert(args.begin(), {"/usr/bin/timeout", "60", BuilderProgram, projectPath, "-o", output});
        return RunProcess(args, {"TMPDIR=" + temp.Path()});
    }
};

TEST_F(Builder, BuildsAsTheButtonDoes) {
    SeaProject(dir / "sea.swf").SaveToFile(projectPath);
    auto args = Common();
    args.insert(args.begin(), projectPath);
    ProcessResult r = Run(args);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "Preparing...\nCollecting project settings...\nloading and compressing " + dir / "sea.swf" +
                         "...\nGenerating wallpaper installer...\nMission Accomplished.\n");
    auto installer = ReadPackage(dir / "from-project.exe");
    ASSERT_EQ(installer->Count(), 3);
    EXPECT_EQ(Check(installer->GetStream(0, false))->AsString(), stub);
    EXPECT_EQ(Check(installer->GetStream(2, true))->AsString(), movie);
    TProject p = ProjectOf(*installer);
    EXPECT_EQ(p.GUID, "{11111111-2222-3333-4444-555555555555}");
    EXPECT_EQ(p.FlashFiles, TStringList({dir / "sea.swf"})); // one path, as the window keeps
    EXPECT_EQ(p.Version, 3);
    EXPECT_EQ(p.License, TStringList({"Terms"}));
    EXPECT_TRUE(p.Loop);
    EXPECT_TRUE(temp.List().empty());
}

TEST_F(Builder, OutputOptionRelativeMovieAndVideo) {
    SeaProject("CLIP.FLV").SaveToFile(projectPath);
    auto args = Common();
    args.insert(args.begin(), {projectPath, "-o", dir / "chosen.exe"});
    ProcessResult r = Run(args);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("loading and compressing CLIP.FLV...\n"), std::string::npos); // the path as the project has it
    auto installer = ReadPackage(dir / "chosen.exe");
    ASSERT_EQ(installer->Count(), 5);
    EXPECT_EQ(Check(installer->GetStream(2, true))->AsString(), video);
    EXPECT_EQ(Check(installer->GetStream(3, true))->AsString(), player);
    EXPECT_EQ(Check(installer->GetStream(4, true))->AsString(), script);
    EXPECT_EQ(ProjectOf(*installer).OutputFile, dir / "chosen.exe");
    EXPECT_FALSE(FileExists(dir / "from-project.exe"));
}

TEST_F(Builder, InputChecksAndFailures) {
    struct Case {
        const char* name;
        std::function<void(TProject&)> edit;
        int exitCode;
        std::string message;
    };
    const Case cases[] = {
        {"no output", [](TProject& p) { p.OutputFile.clear(); }, 3, "Please assign an ouput file name."},
        {"no movie", [](TProject& p) { p.FlashFiles.Clear(); }, 3, "Please assign a Flash file to this project."},
        {"blank title", [](TProject& p) { p.FileTitle = "   "; }, 3, "Please input your wallpaper title."},
        {"title with a path", [](TProject& p) { p.FileTitle = "..\\..\\Startup"; }, 3, InvalidFileNameMessage},
        {"movie missing", [&](TProject& p) { p.FlashFiles = TStringList({dir / "gone.swf"}); }, 1,
         "Cannot open file \"" + dir / "gone.swf" + "\"."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TProject p = SeaProject(dir / "sea.swf");
        c.edit(p);
        p.SaveToFile(projectPath);
        auto args = Common();
        args.insert(args.begin(), projectPath);
        ProcessResult r = Run(args);
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_FALSE(FileExists(dir / "from-project.exe"));
        EXPECT_TRUE(temp.List().empty());
    }
    ProcessResult missingStub = Run({projectPath, "--stub", dir / "none.dat", "--data", dir.Path()});
    EXPECT_EQ(missingStub.exitCode, 1);
    EXPECT_EQ(missingStub.out, "Preparing...\n");

    ProcessResult noProject = Run({dir / "none.qvtx"});
    EXPECT_EQ(noProject.exitCode, 1);
    EXPECT_NE(noProject.err.find("Cannot open file \"" + dir / "none.qvtx"), std::string::npos);
}

TEST_F(Builder, Arguments) {
    struct Case {
        std::vector<std::string> args;
        int exitCode;
    };
    const Case cases[] = {
        {{"--help"}, 0},           {{}, 2},
        {{"a.qvtx", "b.qvtx"}, 2}, {{"--bogus"}, 2},
        {{"a.qvtx", "-o"}, 2},     {{"a.qvtx", "--list", "b"}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        ProcessResult r = Run(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_NE((r.out + r.err).find("Usage:"), std::string::npos);
    }
}

TEST_F(Builder, ListReadsEveryEntryBack) {
    SeaProject(dir / "CLIP.FLV").SaveToFile(projectPath);
    auto args = Common();
    args.insert(args.begin(), projectPath);
    ASSERT_EQ(Run(args).exitCode, 0);
    const std::string installer = dir / "from-project.exe";

    ProcessResult r = Run({"--list", installer});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("installer, 5 entries"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(std::to_string(stub.size()) + "  stored"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("FileTitle=Sea"), std::string::npos);
    EXPECT_NE(r.out.find("  | Terms"), std::string::npos);

    ProcessResult project = Run({"--list", projectPath});
    EXPECT_EQ(project.exitCode, 0);
    EXPECT_NE(project.out.find("project file, 3 entries"), std::string::npos);

    const std::string bytes = ReadFileText(installer);
    struct Damage {
        const char* name;
        std::string bytes;
        std::string message;
    };
    std::string badEntry = bytes;
    badEntry[stub.size() + 2] ^= 0x55; // inside entry 1's deflate data
    std::string badCount = bytes;
    badCount[bytes.size() - 4] = 0x7F;
    const Damage damages[] = {
        {"truncated", bytes.substr(0, bytes.size() / 2), "Stream read error"},
        {"count changed", badCount, "Stream read error"},
        {"tiny", "MZ", "Stream read error"},
    };
    for (const auto& d : damages) {
        SCOPED_TRACE(d.name);
        WriteFileText(dir / "damaged.exe", d.bytes);
        ProcessResult bad = Run({"--list", dir / "damaged.exe"});
        EXPECT_EQ(bad.exitCode, 1);
        EXPECT_NE(bad.err.find(d.message), std::string::npos) << bad.err;
    }
    WriteFileText(dir / "damaged.exe", badEntry);
    EXPECT_EQ(Run({"--list", dir / "damaged.exe"}).exitCode, 1);
}

TEST_F(Builder, OutputThatIsAnInputIsRefused) {
    struct Case {
        const char* name;
        std::string movie;               // as the project names it
        std::vector<std::string> output; // -o, or the project's own output file when empty
        std::string projectOutput;
        std::string input; // the file that must stay as it was
    };
    const Case cases[] = {
        {"-o the movie", dir / "sea.swf", {"-o", dir / "sea.swf"}, dir / "x.exe", dir / "sea.swf"},
        {"-o the movie, relative in the project",
         "sea.swf",
         {"-o", dir.Path() + "/../" + std::filesystem::path(dir.Path()).filename().string() + "/sea.swf"},
         dir / "x.exe",
         dir / "sea.swf"},
        {"-o the installer program",
         dir / "sea.swf",
         {"-o", dir / "installer.dat"},
         dir / "x.exe",
         dir / "installer.dat"},
        {"-o the project file", dir / "sea.swf", {"-o", projectPath}, dir / "x.exe", projectPath},
        {"-o a player file", dir / "CLIP.FLV", {"-o", dir / "swfobject.js"}, dir / "x.exe", dir / "swfobject.js"},
        {"the project's output is its movie", "sea.swf", {}, dir / "sea.swf", dir / "sea.swf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TProject p = SeaProject(c.movie);
        p.OutputFile = c.projectOutput;
        p.SaveToFile(projectPath);
        const std::string before = ReadFileText(c.input);
        auto args = Common();
        args.insert(args.begin(), projectPath);
        args.insert(args.end(), c.output.begin(), c.output.end());
        ProcessResult r = Run(args);
        EXPECT_EQ(r.exitCode, 3);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("is the same file as the"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.input), std::string::npos) << r.err;
        EXPECT_EQ(ReadFileText(c.input), before);
        EXPECT_TRUE(temp.List().empty());
    }
}

TEST_F(Builder, InputsThatAreNotUsableAreRefusedWithoutWaiting) {
    ASSERT_EQ(::mkfifo((dir / "pipe.swf").c_str(), 0600), 0);
    WriteFileText(dir / "empty.swf", "");
    WriteFileText(dir / "empty.dat", "");
    WriteFileText(dir / "notes.swf", "Just some text, not a movie.");
    WriteFileText(dir / "notes.flv", "Just some text, not a video.");
    WriteFileText(dir / "clip.swf", video);
    WriteFileText(dir / "six.dat", std::string("MZ\x90\x00\x03\x00", 6));
    WriteFileText(dir / "wide.dat", MinimalPe(true));
    std::string library = MinimalPe();
    PutLe(library, PeHeaderAt + 4 + 18, 0x2102, 2); // a DLL
    WriteFileText(dir / "library.dat", library);
    struct Case {
        const char* name;
        std::string movie;
        std::string stub;
        std::string message;
    };
    const Case cases[] = {
        {"a pipe", dir / "pipe.swf", dir / "installer.dat",
         "The movie \"" + dir / "pipe.swf" + "\" is not a regular file."},
        {"an endless device", "/dev/zero", dir / "installer.dat", "The movie \"/dev/zero\" is not a regular file."},
        {"an empty movie", dir / "empty.swf", dir / "installer.dat",
         "The movie \"" + dir / "empty.swf" + "\" is empty."},
        {"an empty installer program", dir / "sea.swf", dir / "empty.dat",
         "The installer program \"" + dir / "empty.dat" + "\" is empty."},
        // Files that are not what their names or places say.
        {"a text named as a movie", dir / "notes.swf", dir / "installer.dat",
         "\"" + dir / "notes.swf" + "\" is neither a Flash movie nor a Flash video."},
        {"a text named as a video", dir / "notes.flv", dir / "installer.dat",
         "\"" + dir / "notes.flv" + "\" is neither a Flash movie nor a Flash video."},
        {"a video named as a movie", dir / "clip.swf", dir / "installer.dat",
         "\"" + dir / "clip.swf" + "\" is a Flash video, but its name makes it a Flash movie; name it with .flv."},
        {"six bytes as the installer program", dir / "sea.swf", dir / "six.dat",
         "The installer program \"" + dir / "six.dat" + "\" is not a 32-bit Windows program."},
        {"a 64-bit program", dir / "sea.swf", dir / "wide.dat",
         "The installer program \"" + dir / "wide.dat" + "\" is not a 32-bit Windows program."},
        {"a DLL", dir / "sea.swf", dir / "library.dat",
         "The installer program \"" + dir / "library.dat" + "\" is not a 32-bit Windows program."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SeaProject(c.movie).SaveToFile(projectPath);
        // A regression would block on the pipe or read the device forever: the time limit turns that into 124.
        ProcessResult r =
            RunProcess({"/usr/bin/timeout", "60", BuilderProgram, projectPath, "--stub", c.stub, "--data", dir.Path()},
                       {"TMPDIR=" + temp.Path()});
        EXPECT_EQ(r.exitCode, 3);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_FALSE(FileExists(dir / "from-project.exe"));
        EXPECT_TRUE(temp.List().empty());
    }
    ProcessResult pipeProject = RunProcess({"/usr/bin/timeout", "60", BuilderProgram, dir / "pipe.swf"});
    EXPECT_EQ(pipeProject.exitCode, 3);
    EXPECT_NE(pipeProject.err.find("is not a regular file"), std::string::npos) << pipeProject.err;
}

TEST_F(Builder, ListRefusesWhatIsNoPackage) {
    std::string zerosAfterSignature = MinimalPe();
    zerosAfterSignature += std::string(64, '\x5A') + std::string(16, '\0');
    PutLe(zerosAfterSignature, SecurityEntryAt(false), PeHeadersSize, 4);
    PutLe(zerosAfterSignature, SecurityEntryAt(false) + 4, 64, 4);
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    struct Case {
        const char* name;
        std::string path;
        std::string bytes; // written to path unless empty
        std::string message;
    };
    const Case cases[] = {
        {"a system program", "/bin/ls", "", "is neither an installer nor a project file"},
        {"the installer program alone", dir / "stub.exe", MinimalPe(), "is neither an installer nor a project file"},
        {"a signed program whose certificates end in zeros", dir / "zeros.exe", zerosAfterSignature,
         "is neither an installer nor a project file"},
        {"zeros", dir / "zeros.bin", std::string(100, '\0'), "is neither an installer nor a project file"},
        {"a pipe", dir / "pipe", "", "is not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.bytes.empty()) {
            WriteFileText(c.path, c.bytes);
        }
        ProcessResult r = RunProcess({"/usr/bin/timeout", "60", BuilderProgram, "--list", c.path});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("\"" + c.path + "\" " + c.message), std::string::npos) << r.err;
    }

    SeaProject(dir / "sea.swf").SaveToFile(projectPath);
    auto args = Common();
    args.insert(args.begin(), projectPath);
    ASSERT_EQ(Run(args).exitCode, 0);
    for (const std::string& file : {dir / "from-project.exe", projectPath}) {
        ProcessResult ok = Run({"--list", file});
        EXPECT_EQ(ok.exitCode, 0) << ok.err;
        EXPECT_NE(ok.out.find("\nSigned: no\n"), std::string::npos) << ok.out;
    }
}

TEST_F(Builder, ExtractWritesTheProjectTheMovieAndThePlayerFiles) {
    SeaProject(dir / "CLIP.FLV").SaveToFile(projectPath);
    auto args = Common();
    args.insert(args.begin(), projectPath);
    ASSERT_EQ(Run(args).exitCode, 0);
    const std::string installer = dir / "from-project.exe";

    ProcessResult r = Run({"--extract", installer, dir / "out"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(ListFolder(dir / "out"),
              (std::vector<std::string>{"FLVPlayer.swf", "Sea.qvtx", "Wallpaper.flv", "swfobject.js"}));
    EXPECT_EQ(ReadFileText(dir / "out/Wallpaper.flv"), video);
    EXPECT_EQ(ReadFileText(dir / "out/FLVPlayer.swf"), player);
    EXPECT_EQ(ReadFileText(dir / "out/swfobject.js"), script);
    TProject extracted(temp / "work");
    Check(extracted.LoadFromFile(dir / "out/Sea.qvtx"));
    EXPECT_EQ(extracted.FileTitle, "Sea");
    EXPECT_EQ(extracted.License.Lines, std::vector<std::string>{"Terms"});

    // A title that is no file name gives project.qvtx; a movie gives Wallpaper.swf alone.
    TProject odd = SeaProject(dir / "sea.swf");
    odd.FileTitle = "a/b";
    odd.SaveToFile(projectPath);
    const std::string oddInstaller = dir / "odd.exe";
    {
        // The builder refuses such a title, so the installer is put together here, in the same layout.
        TInstallerWriter writer(oddInstaller, {});
        writer.Add(TInstallerEntry::Program, dir / "installer.dat");
        writer.Add(TInstallerEntry::Project, projectPath);
        writer.Add(TInstallerEntry::Movie, dir / "sea.swf");
        writer.Commit();
    }
    r = Run({"--extract", oddInstaller, dir / "odd"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(ListFolder(dir / "odd"), (std::vector<std::string>{"Wallpaper.swf", "project.qvtx"}));

    // Damage: the movie's stream cut short. The project is written, the movie not; the exit code says so.
    std::string bytes = ReadFileText(installer);
    bytes[bytes.size() - 40 - 30] ^= 0x5A; // inside the script's stream, the last entry
    WriteFileText(dir / "damaged.exe", bytes);
    r = Run({"--extract", dir / "damaged.exe", dir / "bad"});
    EXPECT_EQ(r.exitCode, 1);
    for (const auto& name : ListFolder(dir / "bad")) {
        EXPECT_NE(name, "swfobject.js");
    }
    EXPECT_EQ(Run({"--extract", projectPath, dir / "notinstaller"}).exitCode, 1);
    EXPECT_EQ(Run({"--extract", installer}).exitCode, 2);
}

TEST_F(Builder, RebuildsTheInstallerOfTheEarlierCodeByteForByte) {
    // The fixture was made by the in-memory writer; the streaming, block-parallel one writes the same bytes. The
    // fixture's program is a stand-in that the builder now refuses, so a real one takes its place, and every entry
    // after it is compared as stored.
    const std::string fixtures = std::string(TESSARY_TEST_SOURCE_DIR) + "/../core/fixtures/legacy/";
    for (const char* name : {"legacy.qvtx", "clip.flv", "FLVPlayer.swf", "swfobject.js"}) {
        WriteFileText(dir / name, ReadFileText(fixtures + name));
    }
    WriteFileText(dir / "stub.bin", stub);
    const auto stored = [](const std::string& path) {
        auto package = ReadPackage(path);
        const std::string bytes = ReadFileText(path);
        std::vector<std::string> entries;
        for (std::int32_t i = 1; i < package->Count(); ++i) {
            entries.push_back(std::to_string(package->Size(i)) + ":" +
                              bytes.substr(static_cast<std::size_t>(package->Offset(i)),
                                           static_cast<std::size_t>(package->StoredSize(i))));
        }
        return entries;
    };
    const std::vector<std::string> legacy = stored(fixtures + "legacy-installer.exe");
    ASSERT_EQ(legacy.size(), 4u);
    for (const char* threads : {"1", "2"}) {
        SCOPED_TRACE(threads);
        ProcessResult r =
            RunProcess({"/bin/sh", "-c",
                        "cd \"" + dir.Path() + "\" && \"" + BuilderProgram +
                            "\" legacy.qvtx --stub stub.bin --data . -o legacy-installer.exe --threads " + threads},
                       {"TMPDIR=" + temp.Path()});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_TRUE(stored(dir / "legacy-installer.exe") == legacy);
        EXPECT_EQ(ReadFileText(dir / "legacy-installer.exe").substr(0, stub.size()), stub);
    }
}

TEST_F(Builder, LiveFilesFromTheDataFolderListedExtractedOrLeftOut) {
    std::filesystem::create_directories(dir / "live/ruffle");
    const std::vector<std::string> live = {"TessaryLive.exe", "ruffle/ruffle.js", "ruffle/LICENSE_MIT"};
    std::string list;
    for (const auto& path : live) {
        WriteFileText(dir / ("live/" + path), "bytes of " + path);
        list += path + "\n";
    }
    WriteFileText(dir / "live/files.txt", list);
    SeaProject(dir / "sea.swf").SaveToFile(projectPath);
    const std::string installer = dir / "from-project.exe";
    const auto build = [&](std::vector<std::string> extra) {
        auto args = Common();
        args.insert(args.begin(), projectPath);
        args.insert(args.end(), extra.begin(), extra.end());
        return Run(args);
    };

    ProcessResult r = build({});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    r = Run({"--list", installer});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("installer, 9 entries"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Live wallpaper: yes\n  6  TessaryLive.exe\n  7  ruffle/ruffle.js\n  8  ruffle/LICENSE_MIT\n"),
              std::string::npos)
        << r.out;
    r = Run({"--extract", installer, dir / "out"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(ListFolder(dir / "out"), (std::vector<std::string>{"Sea.qvtx", "Wallpaper.swf", "live"}));
    for (const auto& path : live) {
        EXPECT_EQ(ReadFileText(dir / ("out/live/" + path)), "bytes of " + path);
    }

    // --no-live: the installer as before the live wallpaper.
    ASSERT_EQ(build({"--no-live"}).exitCode, 0);
    r = Run({"--list", installer});
    EXPECT_NE(r.out.find("installer, 3 entries"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Live wallpaper: no\n"), std::string::npos) << r.out;

    // A list that leads out of the folder makes no installer.
    WriteFileText(dir / "live/files.txt", "TessaryLive.exe\n../sea.swf\n");
    std::filesystem::remove(installer);
    r = build({});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("files.txt, is damaged"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(installer));
}

TEST_F(Builder, ListAndExtractJudgeAnInstallerAsTheInstallerDoes) {
    // A package of the program and the project only: well formed, but no installer the installer would take.
    SeaProject(dir / "sea.swf").SaveToFile(projectPath);
    auto args = Common();
    args.insert(args.begin(), projectPath);
    ASSERT_EQ(Run(args).exitCode, 0);
    auto full = ReadPackage(dir / "from-project.exe");
    TCompileStream writer;
    TMemoryStream program(Check(full->GetStream(0, false))->Bytes());
    writer.AddStream(program, false);
    TMemoryStream projectEntry(Check(full->GetStream(1, true))->Bytes());
    writer.AddStream(projectEntry, true);
    const auto& bytes = writer.Compile().Bytes();
    Check(WriteWholeFile(dir / "two.exe", bytes.data(), bytes.size()));

    ProcessResult list = Run({"--list", dir / "two.exe"});
    EXPECT_EQ(list.exitCode, 1);
    EXPECT_NE(list.err.find("\"" + dir / "two.exe" + "\" is a damaged installer (Stream read error)"),
              std::string::npos)
        << list.err;
    ProcessResult extract = Run({"--extract", dir / "two.exe", dir / "out"});
    EXPECT_EQ(extract.exitCode, 1);
    EXPECT_FALSE(FileExists(dir / "out"));
}

// An output that is a device or a pipe is not replaced by a file: it is refused before anything is read or written.
TEST_F(Builder, OutputThatIsADeviceOrAPipeIsRefused) {
    ASSERT_EQ(::mkfifo((dir / "pipe.exe").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/null", dir / "null-link.exe");
    std::vector<std::string> outputs = {dir / "pipe.exe", dir / "null-link.exe"};
    // A device node of our own where the system lets us make one (a copy of /dev/null: nothing else to harm).
    if (::mknod((dir / "null.exe").c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0) {
        outputs.push_back(dir / "null.exe");
    }
    SeaProject(dir / "sea.swf").SaveToFile(projectPath);
    for (const std::string& output : outputs) {
        SCOPED_TRACE(output);
        const auto kind = std::filesystem::symlink_status(output).type();
        ProcessResult r = BuildTo(output);
        EXPECT_EQ(r.exitCode, 3);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("The output file \"" + output + "\" is not a regular file."), std::string::npos) << r.err;
        EXPECT_EQ(std::filesystem::symlink_status(output).type(), kind);
        for (const auto& name : ListFolder(dir.Path())) {
            EXPECT_FALSE(name.ends_with(".tmp")) << name;
        }
        EXPECT_TRUE(temp.List().empty());
    }
}

// The live files are inputs like the movie: never the output, never a pipe or a device.
TEST_F(Builder, LiveFilesAreCheckedAsEveryOtherInput) {
    std::filesystem::create_directories(dir / "live/ruffle");
    WriteFileText(dir / "live/TessaryLive.exe", "MZ host");
    WriteFileText(dir / "live/ruffle/ruffle.js", "player");
    ASSERT_EQ(::mkfifo((dir / "live/ruffle/pipe.js").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", dir / "live/ruffle/zero.wasm");
    SeaProject(dir / "sea.swf").SaveToFile(projectPath);
    const std::string regular = "TessaryLive.exe\nruffle/ruffle.js\n";
    struct Case {
        const char* name;
        std::string list;   // files.txt
        std::string output; // -o
        std::string message;
    };
    const Case cases[] = {
        {"-o the host", regular, dir / "live/TessaryLive.exe",
         "is the same file as the live file \"" + dir / "live/TessaryLive.exe\""},
        {"-o a player file", regular, dir / "live/ruffle/ruffle.js",
         "is the same file as the live file \"" + dir / "live/ruffle/ruffle.js\""},
        {"-o the list", regular, dir / "live/files.txt",
         "is the same file as the list of the live files \"" + dir / "live/files.txt\""},
        {"a pipe among the live files", regular + "ruffle/pipe.js\n", dir / "out.exe",
         "The live file \"" + dir / "live/ruffle/pipe.js\" is not a regular file."},
        {"a link to an endless device", regular + "ruffle/zero.wasm\n", dir / "out.exe",
         "The live file \"" + dir / "live/ruffle/zero.wasm\" is not a regular file."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFileText(dir / "live/files.txt", c.list);
        const std::string hostBefore = ReadFileText(dir / "live/TessaryLive.exe");
        ProcessResult r = BuildTo(c.output);
        EXPECT_EQ(r.exitCode, 3);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(ReadFileText(dir / "live/TessaryLive.exe"), hostBefore);
        EXPECT_EQ(ReadFileText(dir / "live/files.txt"), c.list);
        EXPECT_EQ(ReadFileText(dir / "live/ruffle/ruffle.js"), "player");
        EXPECT_FALSE(std::filesystem::exists(dir / "out.exe"));
        EXPECT_TRUE(temp.List().empty());
    }

    // The list itself a pipe.
    std::filesystem::remove(dir / "live/files.txt");
    ASSERT_EQ(::mkfifo((dir / "live/files.txt").c_str(), 0600), 0);
    ProcessResult r = BuildTo(dir / "out.exe");
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_NE(r.err.find("The list of the live files \"" + dir / "live/files.txt\" is not a regular file."),
              std::string::npos)
        << r.err;

    // --extract of a pipe is refused as --list refuses it.
    r = RunProcess({"/usr/bin/timeout", "60", BuilderProgram, "--extract", dir / "live/files.txt", dir / "x"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("\"" + dir / "live/files.txt\" is not a regular file."), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "x"));
}

namespace {
// Starts the builder with args, waits until its temporary project exists in tempFolder (the partial installer is
// made before it), sends signal and returns how the builder ended (128 + the signal when it was killed by it).
int BuildAndSignal(const std::vector<std::string>& args, const std::string& tempFolder, int signal) {
    std::vector<std::string> argv = {BuilderProgram};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> pointers;
    for (auto& a : argv) {
        pointers.push_back(a.data());
    }
    pointers.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    // Signals start at their defaults, whatever this test process ignores.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t all;
    sigfillset(&all);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0].c_str(), &actions, &attributes, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (spawned != 0) {
        return -1;
    }
    const auto started = std::chrono::steady_clock::now();
    bool seen = false;
    while (!seen && std::chrono::steady_clock::now() - started < std::chrono::seconds(60)) {
        for (const auto& e : std::filesystem::directory_iterator(tempFolder)) {
            seen |= e.path().extension() == ".qvtx";
        }
        if (!seen) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    ::kill(pid, signal);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
} // namespace

// A build cut short leaves the output as it was and no temporary file: killed, interrupted or stopped by a size limit.
TEST_F(Builder, AnInterruptedBuildLeavesNothingBehind) {
    // Enough work that the build is still packing when the signal comes: on one thread, a text of a few letters,
    // which the best compression works hard at.
    std::string big(32 << 20, '\0');
    std::uint32_t x = 12345;
    for (char& c : big) {
        x = x * 1103515245u + 12345u;
        c = "ACGT"[x >> 30];
    }
    WriteFileText(dir / "big.swf", "FWS" + big);
    SeaProject(dir / "big.swf").SaveToFile(projectPath);
    const std::string before = "the installer made before";
    const std::vector<std::string> args = {projectPath,          "--stub", dir / "installer.dat", "--data", dir.Path(),
                                           "-o",                 dir / "old.exe", "--threads", "1"};
    const auto unchanged = [&] {
        EXPECT_TRUE(ReadFileText(dir / "old.exe") == before);
        for (const auto& name : ListFolder(dir.Path())) {
            EXPECT_FALSE(name.starts_with("~")) << name;
        }
        EXPECT_EQ(temp.List(), std::vector<std::string>{});
    };
    // The fixture's TMPDIR is in this process's environment, and so in the builder's.
    for (const auto& [signal, code] : {std::pair{SIGTERM, 143}, std::pair{SIGINT, 130}, std::pair{SIGHUP, 129}}) {
        SCOPED_TRACE(signal);
        WriteFileText(dir / "old.exe", before);
        EXPECT_EQ(BuildAndSignal(args, temp.Path(), signal), code);
        unchanged();
    }

    // Half a MiB allowed: the write past it fails as a write error instead of killing the builder.
    std::string command = "ulimit -f 1024; exec \"" + BuilderProgram + "\"";
    for (const auto& a : args) {
        command += " \"" + a + "\"";
    }
    ProcessResult r = RunProcess({"/bin/sh", "-c", command}, {"TMPDIR=" + temp.Path()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("Cannot create file \"" + dir / "old.exe\""), std::string::npos) << r.err;
    unchanged();
}
