#include "installer/InstallSequence.h"
#include "core/DecompileUnit.h"
#include "core/Exceptions.h"
#include "core/Streams.h"
#include "installer/WallpaperPage.h"

#include "InstallerTestSupport.h"
#include "support/Message.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <iterator>

using namespace tessary;
using namespace tessary::test;

namespace {

using InstallSequence = TInstallFixture;

} // namespace

TEST_F(InstallSequence, MovieWritesThePageAndTheMovieAndSetsTheWallpaper) {
    const TProject project = SampleProject("Sea", "C:\\Movies\\waves.swf");
    const TInstallResult result = Install(project);

    EXPECT_EQ(ListFolder(documents.Path()), std::vector<std::string>{WallpaperBaseFolder});
    EXPECT_EQ(ListFolder(Folder("Sea")), WithUninstaller({"Sea.htm", "Wallpaper.swf"}));
    EXPECT_EQ(ReadFileText(Folder("Sea") + "/Wallpaper.swf"), MovieBytes);
    // Entry 0, the program itself, stored plain: it is the uninstaller.
    EXPECT_EQ(ReadFileText(Folder("Sea") + "/Uninstall.exe"), StubBytes);
    // The order counts here: page, movie, uninstaller. Sorted by name, Uninstall.exe would come
    // before Wallpaper.swf.
    EXPECT_EQ(result.Files, (std::vector<std::string>{"Sea.htm", "Wallpaper.swf", "Uninstall.exe"}));
    const std::string page = ReadFileText(Folder("Sea") + "/Sea.htm");
    // Just the extension of the name given to MovieKindOf matters, so "x.swf" stands for the
    // project's longer path.
    EXPECT_EQ(page, BuildWallpaperPage(project, MovieKindOf("x.swf")).Text());
    // The page refers to the movie by its installed name beside the page, not by the path it had
    // on the project's machine.
    EXPECT_NE(page.find("<param name=\"movie\" value=\"Wallpaper.swf\">\r\n"), std::string::npos);
    // Seven characters of the tag and two of the line break make the 9.
    EXPECT_EQ(page.substr(page.size() - 9), "</HTML>\r\n");

    EXPECT_EQ(result.Folder, Folder("Sea"));
    EXPECT_EQ(result.PagePath, Folder("Sea") + "/Sea.htm");
    EXPECT_TRUE(result.WallpaperSet);
    // Four fixed positions and four pauses; the sample movie is too small to show positions in
    // between.
    EXPECT_EQ(services.Positions, (std::vector<int>{10, 20, 80, 100}));
    EXPECT_EQ(services.Pauses, (std::vector<int>{300, 1000, 1000, 50}));
    // Widening byte by byte is right for ASCII paths alone; the test with the accented title
    // covers the conversion from UTF-8.
    std::u16string widePath(result.PagePath.begin(), result.PagePath.end());
    // The current wallpaper is read before the new one is set, as afterwards the earlier value
    // would be gone. ApplyChanges has to follow SetWallpaper.
    EXPECT_EQ(
        desktop.Calls,
        (std::vector<TRecordingActiveDesktop::TCall>{
            {"Create", u"", 0}, {"GetWallpaper", u"", 0}, {"SetWallpaper", widePath, 0}, {"ApplyChanges", u"", 15}}));
    // One Release for the one Create: the sequence does not leak the desktop object.
    EXPECT_EQ(desktop.Released, 1);
    EXPECT_TRUE(services.Warnings.empty());
}

// The folder in the movie's path is called clips.swf, so a search for the first extension, or one
// that minds letter case, would take this video for a movie.
TEST_F(InstallSequence, VideoWritesThePlayerFilesWithAnExtraStep) {
    // The kind comes from the first movie path's extension, in any letter case.
    const TProject project = SampleProject("River", "D:\\clips.swf\\flow.FLV");
    Install(project);

    EXPECT_EQ(ListFolder(Folder("River")),
              WithUninstaller({"FLVPlayer.swf", "River.htm", "Wallpaper.flv", "swfobject.js"}));
    EXPECT_EQ(ReadFileText(Folder("River") + "/Wallpaper.flv"), VideoBytes);
    EXPECT_EQ(ReadFileText(Folder("River") + "/FLVPlayer.swf"), PlayerBytes);
    EXPECT_EQ(ReadFileText(Folder("River") + "/swfobject.js"), ScriptBytes);
    EXPECT_EQ(ReadFileText(Folder("River") + "/River.htm"), BuildWallpaperPage(project, MovieKindOf("x.flv")).Text());
    // Against the movie's list there is one more position, 50, and one more pause of 1000: the
    // player files are written between 20 and 50, the video between 50 and 80.
    EXPECT_EQ(services.Positions, (std::vector<int>{10, 20, 50, 80, 100}));
    EXPECT_EQ(services.Pauses, (std::vector<int>{300, 1000, 1000, 1000, 50}));
}

TEST_F(InstallSequence, MovieKindFromTheExtensionOnly) {
    for (const char* movie : {"a.Flv", "b.flv"}) {
        const TProject project = SampleProject("V", movie);
        Install(project);
        EXPECT_EQ(ReadFileText(Folder("V") + "/Wallpaper.flv"), VideoBytes) << movie;
    }
    // None of these is a video: "flv" has no dot, "a.flv.swf" ends in another extension, and a
    // missing or unknown extension falls back to the movie kind.
    for (const char* movie : {"flv", "a.flv.swf", "noext", "x.mov"}) {
        // The name is part of the title, so each case gets its own folder and the exact listing
        // below holds no files of an earlier case.
        const TProject project = SampleProject(std::string("M ") + movie, movie);
        Install(project);
        EXPECT_EQ(ListFolder(Folder(project.FileTitle)), WithUninstaller({project.FileTitle + ".htm", "Wallpaper.swf"}))
            << movie;
    }
}

TEST_F(InstallSequence, ReinstallOverAVideoReplacesThePageAndMovieAndLeavesTheRest) {
    Install(SampleProject("Sea", "old.flv"));
    TProject movie = SampleProject("Sea", "new.swf");
    movie.BackgroundColor = 0x00FFFFFF;
    Install(movie);

    // The video, its player and its script stay from the first install; the second writes the
    // files it needs and does not clear the folder.
    EXPECT_EQ(ListFolder(Folder("Sea")),
              WithUninstaller({"FLVPlayer.swf", "Sea.htm", "Wallpaper.flv", "Wallpaper.swf", "swfobject.js"}));
    EXPECT_EQ(ReadFileText(Folder("Sea") + "/Sea.htm"), BuildWallpaperPage(movie, MovieKindOf("x.swf")).Text());
    EXPECT_EQ(ReadFileText(Folder("Sea") + "/Wallpaper.swf"), MovieBytes);
}

TEST_F(InstallSequence, ReinstallReplacesLongerFilesWhole) {
    TProject first = SampleProject("Sea", "a.swf");
    // If the second install wrote over the page without cutting it, the end of this longer text
    // would still follow the new page.
    for (int i = 0; i < 50; ++i) {
        first.Text.Add("a long overlay line that makes the first page much longer than the second");
    }
    Install(first);
    const TProject second = SampleProject("Sea", "a.swf");
    Install(second);
    EXPECT_EQ(ReadFileText(Folder("Sea") + "/Sea.htm"), BuildWallpaperPage(second, MovieKindOf("x.swf")).Text());
}

TEST_F(InstallSequence, TwoTitlesInstallSideBySide) {
    Install(SampleProject("Sea", "a.swf"));
    Install(SampleProject("Sky Blue", "b.flv"));
    EXPECT_EQ(ListFolder(Base()), (std::vector<std::string>{"Sea", "Sky Blue"}));
    EXPECT_EQ(ListFolder(Folder("Sea")), WithUninstaller({"Sea.htm", "Wallpaper.swf"}));
    // The video's page, movie, player and script, and the two files WithUninstaller adds.
    EXPECT_EQ(ListFolder(Folder("Sky Blue")).size(), 6u);
    EXPECT_EQ(services.System.Registrations.size(), 2u);
}

TEST_F(InstallSequence, EmptyDocumentsFolderIsRefusedBeforeAnythingIsWritten) {
    const TProject project = SampleProject("Sea", "a.swf");
    TDecompileStream& package = Package(project);
    char previous[4096];
    // With an empty folder name the paths would be relative, so a stray file would land in the
    // current directory. The test therefore makes the watched temporary folder the current one.
    ASSERT_NE(::getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(::chdir(documents.Path().c_str()), 0);
    const std::string error = Message([&] { Check(RunInstallSequence(project, package, "", services)); });
    // The old directory is restored before the expectations, so a failing one does not leave later
    // tests in a folder that is about to go.
    ASSERT_EQ(::chdir(previous), 0);

    EXPECT_EQ(error, NoDocumentsFolderMessage);
    EXPECT_TRUE(ListFolder(documents.Path()).empty());
    EXPECT_TRUE(services.Positions.empty());
    EXPECT_TRUE(desktop.Calls.empty());
    EXPECT_TRUE(services.System.Registrations.empty());
}

// Two ways to have no Active Desktop: the object cannot be created, or it is created but lacks the
// interface. Both end in a failure of their own kind, WallpaperNotApplied, which unlike other
// failures does not take the installed files back.
TEST_F(InstallSequence, ActiveDesktopMissingKeepsTheFilesAndTheRegistration) {
    struct Case {
        THResult Create;
        bool Offers;
        const char* Message;
    };
    for (const Case& c :
         {Case{THResult(0x80040154), true, "Class not registered, ClassID: {75048700-EF1F-11D0-9888-006097DEACF9}"},
          Case{0, false, "Interface not supported"}}) {
        // Each case has its own folder and recorders, so files or a registration left by the first
        // cannot satisfy the checks of the second.
        TempDir docs;
        TRecordingActiveDesktop shell;
        TRecordingInstallServices recording(shell);
        shell.CreateResult = c.Create;
        shell.OffersInterface = c.Offers;
        const TProject project = SampleProject("Sea", "a.swf");
        const TResult<TInstallResult> result =
            RunInstallSequence(project, Package(project), docs.Path() + "/", recording);
        EXPECT_EQ(result.Kind(), TFailureKind::WallpaperNotApplied) << c.Message;
        EXPECT_EQ(result.Message(), c.Message);
        // The bar stops at 80, because 100 belongs to a completed install.
        EXPECT_EQ(recording.Positions, (std::vector<int>{10, 20, 80}));
        // The files are the wallpaper, which the user may still choose by hand; the uninstall can remove them.
        EXPECT_EQ(ListFolder(docs / (std::string(WallpaperBaseFolder) + "/Sea")),
                  WithUninstaller({"Sea.htm", "Wallpaper.swf"}));
        EXPECT_EQ(recording.System.Registrations.count("Tessary-Sea"), 1u);
        EXPECT_EQ(shell.Calls.size(), 1u); // created, nothing called
    }
}

// A refused SetWallpaper or ApplyChanges becomes a warning, not a failure: Install returns
// normally with WallpaperSet false. When both fail, as in the third case, there is still one
// warning and it carries the text of the first error.
TEST_F(InstallSequence, FailingWallpaperCallsAreReportedAndTheInstallCompletes) {
    struct Case {
        THResult Set, Apply;
        const char* Text;
    };
    for (const Case& c :
         {Case{THResult(0x80004001), 0, "Not implemented"}, Case{0, THResult(0x80070005), "Access is denied"},
          Case{THResult(0x80070005), THResult(0x80004001), "Access is denied"}}) {
        // The fixture's recorders are shared by all three cases and are emptied so that the counts
        // below belong to one install.
        desktop.Calls.clear();
        services.Warnings.clear();
        services.Positions.clear();
        desktop.SetWallpaperResult = c.Set;
        desktop.ApplyChangesResult = c.Apply;
        const TInstallResult result = Install(SampleProject("Sea", "a.swf"));
        EXPECT_FALSE(result.WallpaperSet);
        ASSERT_EQ(services.Warnings.size(), 1u);
        EXPECT_NE(services.Warnings[0].find(c.Text), std::string::npos) << services.Warnings[0];
        // Both calls are still made, in order, and the bar reaches its end.
        ASSERT_EQ(desktop.Calls.size(), 4u);
        EXPECT_EQ(desktop.Calls[3].Name, "ApplyChanges");
        EXPECT_EQ(services.Positions.back(), 100);
    }
}

// A package whose entry 3 (the player) is stored plain: its bytes are no zlib stream, and the installer always
// inflates.
std::unique_ptr<TDecompileStream> PackageWithDamagedPlayer() {
    // The position of an entry is its meaning: 0 the program, 1 the project, 2 the movie, 3 the
    // player, 4 the script.
    TCompileStream writer;
    AddBytes(writer, StubBytes, false);
    AddBytes(writer, "project", true);
    AddBytes(writer, VideoBytes, true);
    AddBytes(writer, "not a zlib stream", false);
    AddBytes(writer, ScriptBytes, true);
    TMemoryStream packageBytes(writer.Compile().Bytes());
    auto package = std::make_unique<TDecompileStream>();
    Check(package->Decompile(packageBytes));
    return package;
}

// Every failure part way: what was there before is there again, byte for byte, and nothing else; nothing is
// registered and the Active Desktop is never reached.
TEST_F(InstallSequence, FailurePartWayLeavesTheDocumentsFolderAsItWas) {
    struct Case {
        const char* Name;
        std::function<void(const std::string& docs)> Before; // the state an earlier install or the user left
        bool DamagedPackage;
        bool RegistrationFails;
        // Only the start of the message is compared, since what follows can differ from case to
        // case.
        const char* ErrorStart;
        // The positions reached show where the sequence stopped: {10, 20} is before the video's
        // own step at 50, and 80 means the files were already written.
        std::vector<int> Positions;
    };
    const std::string base = std::string("/") + WallpaperBaseFolder;
    const std::vector<Case> cases{
        {"base folder is a file",
         [&](const std::string& d) { WriteFileText(d + base, "in the way"); },
         false,
         false,
         "Cannot create file",
         {10}},
        {"movie cannot be created",
         [&](const std::string& d) {
             // A folder where the movie goes, in a wallpaper folder the user made.
             std::filesystem::create_directories(d + base + "/Sea/Wallpaper.flv/inside");
         },
         false,
         false,
         "Cannot create file",
         {10, 20, 50}},
        {"damaged entry, fresh", [](const std::string&) {}, true, false, "Error", {10, 20}},
        {"damaged entry over an earlier install",
         [&](const std::string& d) {
             // The failing video install would replace the page and the script and has no use for
             // the .swf, so the case covers both files that must be restored and one that must not
             // be touched.
             std::filesystem::create_directories(d + base + "/Sea");
             WriteFileText(d + base + "/Sea/Sea.htm", "earlier page");
             WriteFileText(d + base + "/Sea/swfobject.js", "earlier script");
             WriteFileText(d + base + "/Sea/Wallpaper.swf", "earlier movie");
         },
         true,
         false,
         "Error",
         {10, 20}},
        {"registration refused", [](const std::string&) {}, false, true, "Cannot register", {10, 20, 50, 80}},
    };
    for (const Case& c : cases) {
        TempDir docs;
        c.Before(docs.Path());
        // Maps each path to its contents, with folders marked too, so that an empty folder left
        // behind or a lost one also makes the maps differ.
        std::map<std::string, std::string> before;
        for (const auto& e : std::filesystem::recursive_directory_iterator(docs.Path())) {
            before[e.path().string()] = e.is_regular_file() ? ReadFileText(e.path().string()) : "(folder)";
        }

        TRecordingActiveDesktop shell;
        TRecordingInstallServices recording(shell);
        recording.System.FailWrites = c.RegistrationFails;
        // It has to be a video: a movie install writes no player and would pass the damaged entry
        // 3 by.
        const TProject project = SampleProject("Sea", "a.flv");
        auto damaged = PackageWithDamagedPlayer();
        TDecompileStream& package = c.DamagedPackage ? *damaged : Package(project);
        const std::string error =
            Message([&] { Check(RunInstallSequence(project, package, docs.Path() + "/", recording)); });

        // rfind with position 0 can match nowhere but at the start, so this is a test for a
        // prefix.
        EXPECT_EQ(error.rfind(c.ErrorStart, 0), 0u) << c.Name << ": " << error;
        std::map<std::string, std::string> after;
        for (const auto& e : std::filesystem::recursive_directory_iterator(docs.Path())) {
            after[e.path().string()] = e.is_regular_file() ? ReadFileText(e.path().string()) : "(folder)";
        }
        EXPECT_EQ(after, before) << c.Name;
        EXPECT_EQ(recording.Positions, c.Positions) << c.Name;
        EXPECT_TRUE(recording.System.Registrations.empty()) << c.Name;
        // Create and GetWallpaper come before the registration, so that case records two calls;
        // the others fail while files are being written, before the desktop is asked for.
        EXPECT_EQ(shell.Calls.size(), c.RegistrationFails ? 2u : 0u) << c.Name; // created and asked, never set
    }
}

// The title becomes both a folder and a file name, so one with separators or dots could lead out
// of the base folder. It is checked ahead of the first progress step, which is why no position is
// recorded.
TEST_F(InstallSequence, TitlesThatAreNoPlainFileNameAreRefusedBeforeAnythingIsWritten) {
    const TProject valid = SampleProject("Sea", "a.swf");
    TDecompileStream& package = Package(valid);
    // In "a\x01z" the letter after the escape must not be a hexadecimal digit, or the compiler
    // would read it as part of the number.
    const std::vector<std::string> titles = {"..", ".",   "a\\b",  "a/b", "C:x", "../../escape", "a\x01z", "tab\there",
                                             "",   "   ", "what?", "a*b", "a|b", "<x>",          "\"q\""};
    for (const std::string& title : titles) {
        // Just the title changes; the package stays the valid one, so the refusal can come from
        // nothing else.
        TProject project = valid;
        project.FileTitle = title;
        EXPECT_EQ(Message([&] { Check(RunInstallSequence(project, package, documents.Path() + "/", services)); }),
                  InvalidTitleMessage(title))
            << title;
    }
    EXPECT_TRUE(ListFolder(documents.Path()).empty());
    EXPECT_TRUE(services.Positions.empty());
    EXPECT_TRUE(desktop.Calls.empty());
    EXPECT_EQ(InvalidTitleMessage("a/b"), "The wallpaper title \"a/b\" cannot be used as a folder name.\r\n"
                                          "A file name cannot contain any of the following characters:\r\n"
                                          " \\ / : * ? \" < > |");
}

TEST_F(InstallSequence, TitleWithNonAsciiLettersReachesTheActiveDesktopAsUtf16) {
    const TInstallResult result = Install(SampleProject("Caf\xC3\xA9 Mer", "a.swf"));
    ASSERT_EQ(desktop.Calls.size(), 4u);
    // Call 2 is SetWallpaper, after Create and GetWallpaper.
    const std::u16string& path = desktop.Calls[2].Path;
    // "Café Mer" is 8 UTF-16 units and ".htm" 4, which makes the 12.
    EXPECT_EQ(path.substr(path.size() - 12), u"Caf\u00E9 Mer.htm");
    EXPECT_EQ(path.size(), result.PagePath.size() - 2); // two titles, each é two bytes in UTF-8 and one unit
}

namespace {
// An installer package with the given entries after the stub and the project, all compressed.
std::unique_ptr<TDecompileStream> PackageOf(const std::vector<std::string>& moviesAndPlayers) {
    // The given entries are numbered from 2 on, after the program and the project. An empty list
    // gives a package that ends with entry 1.
    TCompileStream writer;
    AddBytes(writer, StubBytes, false);
    AddBytes(writer, "project", true);
    for (const auto& entry : moviesAndPlayers) {
        AddBytes(writer, entry, true);
    }
    TMemoryStream bytes(writer.Compile().Bytes());
    auto package = std::make_unique<TDecompileStream>();
    Check(package->Decompile(bytes));
    return package;
}
} // namespace

TEST_F(InstallSequence, AnInstallerLackingAnEntryItInstallsIsDamagedAndWritesNoEmptyFile) {
    struct Case {
        const char* name;
        const char* movie;
        std::vector<std::string> entries;
    };
    // The movie is looked for at entry 2, the player at 3 and the script at 4, so each list stops
    // just short of an entry that its kind of movie needs.
    const Case cases[] = {
        {"movie missing", "a.swf", {}},
        {"video missing", "a.flv", {}},
        {"video without its player files", "a.flv", {VideoBytes}},
        {"video without its script", "a.flv", {VideoBytes, PlayerBytes}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto package = PackageOf(c.entries);
        EXPECT_EQ(
            Message([&] {
                Check(RunInstallSequence(SampleProject("Sea", c.movie), *package, documents.Path() + "/", services));
            }),
            "Stream read error");
        // No empty movie file: the failed install takes back everything it wrote.
        EXPECT_TRUE(ListFolder(documents.Path()).empty());
    }
}

TEST_F(InstallSequence, TheBarMovesThroughTheMovieStepAsTheBytesAreWritten) {
    // A movie of a few blocks of the reader's buffer: the bar passes intermediate positions between the step's two
    // fixed ones, rising, and the fixed positions and pauses stay as they are.
    std::string movie(1 << 20, '\0');
    // A fixed seed gives the same bytes on every run, and bytes this irregular hardly compress, so
    // the entry stays large inside the package as well.
    std::uint32_t seed = 5;
    for (auto& ch : movie) {
        seed = seed * 1103515245u + 12345u;
        // The byte is taken from bits 16 to 23, as the lowest bits of such a generator repeat
        // after a few steps.
        ch = static_cast<char>(seed >> 16);
    }
    for (const bool video : {false, true}) {
        SCOPED_TRACE(video);
        // Both rounds use the fixture's recorders, and the searches below would otherwise find the
        // first round's positions.
        services.Positions.clear();
        services.Pauses.clear();
        auto package = PackageOf(video ? std::vector<std::string>{movie, PlayerBytes, ScriptBytes}
                                       : std::vector<std::string>{movie});
        Check(RunInstallSequence(SampleProject("Sea", video ? "a.flv" : "a.swf"), *package, documents.Path() + "/",
                                 services));
        EXPECT_EQ(ReadFileText(Folder("Sea") + (video ? "/Wallpaper.flv" : "/Wallpaper.swf")), movie);
        // The movie's step starts at 20, but at 50 for a video, whose player files come first.
        const int from = video ? 50 : 20;
        const auto& p = services.Positions;
        const auto start = std::find(p.begin(), p.end(), from);
        const auto end = std::find(p.begin(), p.end(), 80);
        ASSERT_TRUE(start != p.end() && end != p.end() && start < end);
        // Leaves out both ends: the positions after the step's start and before 80.
        const std::vector<int> between(start + 1, end);
        EXPECT_GE(between.size(), 2u);
        EXPECT_TRUE(std::is_sorted(between.begin(), between.end()));
        // No two neighbours are equal; together with the sorted order this means that the bar
        // strictly rises.
        EXPECT_TRUE(std::adjacent_find(between.begin(), between.end()) == between.end());
        // The test for empty guards front and back, because the failed EXPECT_GE above would not
        // end the test.
        EXPECT_TRUE(between.empty() || (between.front() > from && between.back() < 80));
        std::vector<int> fixed;
        // Taking the in-between positions out must leave exactly the list a small movie gives.
        std::copy_if(p.begin(), p.end(), std::back_inserter(fixed),
                     [&](int x) { return std::find(between.begin(), between.end(), x) == between.end(); });
        EXPECT_EQ(fixed, video ? (std::vector<int>{10, 20, 50, 80, 100}) : (std::vector<int>{10, 20, 80, 100}));
        // The pauses are those of a small movie, so the in-between positions add no waiting.
        EXPECT_EQ(services.Pauses,
                  video ? (std::vector<int>{300, 1000, 1000, 1000, 50}) : (std::vector<int>{300, 1000, 1000, 50}));
    }
}
