#include "installer/InstallSequence.h"
#include "core/DecompileUnit.h"
#include "core/Exceptions.h"
#include "core/Streams.h"
#include "installer/WallpaperPage.h"

#include "InstallerTestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace tessary;
using namespace tessary::test;

namespace {

std::string ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(no error)";
}

class InstallSequence : public ::testing::Test {
protected:
    TempDir scratch;
    TempDir documents;
    TRecordingActiveDesktop desktop;
    TRecordingInstallServices services{desktop};

    // The package of an installer for the project, read back as the installer reads itself.
    TDecompileStream& Package(const TProject& project) {
        const std::string file = BuildInstaller(scratch, scratch / ("installer" + std::to_string(++FCount)), project);
        TFileStream in(file, TFileStream::Mode::OpenReadShared);
        FPackages.push_back(std::make_unique<TDecompileStream>());
        FPackages.back()->Decompile(in);
        return *FPackages.back();
    }

    TInstallResult Install(const TProject& project) {
        return RunInstallSequence(project, Package(project), documents.Path() + "/", services);
    }

    std::string Base() const { return documents / WallpaperBaseFolder; }
    std::string Folder(const std::string& title) const { return Base() + "/" + title; }

private:
    int FCount = 0;
    std::vector<std::unique_ptr<TDecompileStream>> FPackages;
};

} // namespace

TEST_F(InstallSequence, MovieWritesThePageAndTheMovieAndSetsTheWallpaper) {
    const TProject project = SampleProject("Sea", "C:\\Movies\\waves.swf");
    const TInstallResult result = Install(project);

    EXPECT_EQ(ListFolder(documents.Path()), std::vector<std::string>{WallpaperBaseFolder});
    EXPECT_EQ(ListFolder(Folder("Sea")), (std::vector<std::string>{"Sea.htm", "Wallpaper.swf"}));
    EXPECT_EQ(ReadFileText(Folder("Sea") + "/Wallpaper.swf"), MovieBytes);
    const std::string page = ReadFileText(Folder("Sea") + "/Sea.htm");
    EXPECT_EQ(page, BuildWallpaperPage(project, false).Text());
    EXPECT_NE(page.find("<param name=\"movie\" value=\"Wallpaper.swf\">\r\n"), std::string::npos);
    EXPECT_EQ(page.substr(page.size() - 9), "</HTML>\r\n");

    EXPECT_EQ(result.Folder, Folder("Sea"));
    EXPECT_EQ(result.PagePath, Folder("Sea") + "/Sea.htm");
    EXPECT_TRUE(result.WallpaperSet);
    EXPECT_EQ(services.Positions, (std::vector<int>{10, 20, 80, 100}));
    EXPECT_EQ(services.Pauses, (std::vector<int>{300, 1000, 1000, 50}));
    std::u16string widePath(result.PagePath.begin(), result.PagePath.end());
    EXPECT_EQ(desktop.Calls, (std::vector<TRecordingActiveDesktop::TCall>{
                                 {"Create", u"", 0}, {"SetWallpaper", widePath, 0}, {"ApplyChanges", u"", 15}}));
    EXPECT_EQ(desktop.Released, 1);
    EXPECT_TRUE(services.Warnings.empty());
}

TEST_F(InstallSequence, VideoWritesThePlayerFilesWithAnExtraStep) {
    // The kind comes from the first movie path's extension, in any letter case.
    const TProject project = SampleProject("River", "D:\\clips.swf\\flow.FLV");
    Install(project);

    EXPECT_EQ(ListFolder(Folder("River")),
              (std::vector<std::string>{"FLVPlayer.swf", "River.htm", "Wallpaper.flv", "swfobject.js"}));
    EXPECT_EQ(ReadFileText(Folder("River") + "/Wallpaper.flv"), VideoBytes);
    EXPECT_EQ(ReadFileText(Folder("River") + "/FLVPlayer.swf"), PlayerBytes);
    EXPECT_EQ(ReadFileText(Folder("River") + "/swfobject.js"), ScriptBytes);
    EXPECT_EQ(ReadFileText(Folder("River") + "/River.htm"), BuildWallpaperPage(project, true).Text());
    EXPECT_EQ(services.Positions, (std::vector<int>{10, 20, 50, 80, 100}));
    EXPECT_EQ(services.Pauses, (std::vector<int>{300, 1000, 1000, 1000, 50}));
}

TEST_F(InstallSequence, MovieKindFromTheExtensionOnly) {
    for (const char* movie : {"a.Flv", "b.flv"}) {
        const TProject project = SampleProject("V", movie);
        Install(project);
        EXPECT_EQ(ReadFileText(Folder("V") + "/Wallpaper.flv"), VideoBytes) << movie;
    }
    for (const char* movie : {"flv", "a.flv.swf", "noext", "x.mov"}) {
        const TProject project = SampleProject(std::string("M ") + movie, movie);
        Install(project);
        EXPECT_EQ(ListFolder(Folder(project.FileTitle)),
                  (std::vector<std::string>{project.FileTitle + ".htm", "Wallpaper.swf"}))
            << movie;
    }
}

TEST_F(InstallSequence, ReinstallOverAVideoReplacesThePageAndMovieAndLeavesTheRest) {
    Install(SampleProject("Sea", "old.flv"));
    TProject movie = SampleProject("Sea", "new.swf");
    movie.BackgroundColor = 0x00FFFFFF;
    Install(movie);

    EXPECT_EQ(ListFolder(Folder("Sea")),
              (std::vector<std::string>{"FLVPlayer.swf", "Sea.htm", "Wallpaper.flv", "Wallpaper.swf", "swfobject.js"}));
    EXPECT_EQ(ReadFileText(Folder("Sea") + "/Sea.htm"), BuildWallpaperPage(movie, false).Text());
    EXPECT_EQ(ReadFileText(Folder("Sea") + "/Wallpaper.swf"), MovieBytes);
}

TEST_F(InstallSequence, ReinstallReplacesLongerFilesWhole) {
    TProject first = SampleProject("Sea", "a.swf");
    for (int i = 0; i < 50; ++i)
        first.Text.Add("a long overlay line that makes the first page much longer than the second");
    Install(first);
    const TProject second = SampleProject("Sea", "a.swf");
    Install(second);
    EXPECT_EQ(ReadFileText(Folder("Sea") + "/Sea.htm"), BuildWallpaperPage(second, false).Text());
}

TEST_F(InstallSequence, TwoTitlesInstallSideBySide) {
    Install(SampleProject("Sea", "a.swf"));
    Install(SampleProject("Sky Blue", "b.flv"));
    EXPECT_EQ(ListFolder(Base()), (std::vector<std::string>{"Sea", "Sky Blue"}));
    EXPECT_EQ(ListFolder(Folder("Sea")), (std::vector<std::string>{"Sea.htm", "Wallpaper.swf"}));
    EXPECT_EQ(ListFolder(Folder("Sky Blue")).size(), 4u);
}

TEST_F(InstallSequence, EmptyDocumentsFolderInstallsBelowTheCurrentFolder) {
    const TProject project = SampleProject("Sea", "a.swf");
    TDecompileStream& package = Package(project);
    char previous[4096];
    ASSERT_NE(::getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(::chdir(documents.Path().c_str()), 0);
    TInstallResult result;
    const std::string error = ErrorOf([&] { result = RunInstallSequence(project, package, "", services); });
    ASSERT_EQ(::chdir(previous), 0);

    EXPECT_EQ(error, "(no error)");
    EXPECT_EQ(result.PagePath, std::string(WallpaperBaseFolder) + "/Sea/Sea.htm");
    EXPECT_EQ(ListFolder(Folder("Sea")), (std::vector<std::string>{"Sea.htm", "Wallpaper.swf"}));
}

TEST_F(InstallSequence, ActiveDesktopThatCannotBeCreatedStopsAt80WithTheClassId) {
    desktop.CreateResult = THResult(0x80040154);
    EXPECT_EQ(ErrorOf([&] { Install(SampleProject("Sea", "a.swf")); }),
              "Class not registered, ClassID: {75048700-EF1F-11D0-9888-006097DEACF9}");
    EXPECT_EQ(services.Positions, (std::vector<int>{10, 20, 80}));
    // Every file is in place already.
    EXPECT_EQ(ListFolder(Folder("Sea")), (std::vector<std::string>{"Sea.htm", "Wallpaper.swf"}));
    EXPECT_EQ(desktop.Calls.size(), 1u);
}

TEST_F(InstallSequence, ObjectWithoutTheInterface) {
    desktop.OffersInterface = false;
    EXPECT_EQ(ErrorOf([&] { Install(SampleProject("Sea", "a.swf")); }), "Interface not supported");
    EXPECT_EQ(services.Positions, (std::vector<int>{10, 20, 80}));
}

TEST_F(InstallSequence, FailingWallpaperCallsAreReportedAndTheInstallCompletes) {
    struct Case {
        THResult Set, Apply;
        const char* Text;
    };
    for (const Case& c :
         {Case{THResult(0x80004001), 0, "Not implemented"}, Case{0, THResult(0x80070005), "Access is denied"},
          Case{THResult(0x80070005), THResult(0x80004001), "Access is denied"}}) {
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
        ASSERT_EQ(desktop.Calls.size(), 3u);
        EXPECT_EQ(desktop.Calls[2].Name, "ApplyChanges");
        EXPECT_EQ(services.Positions.back(), 100);
    }
}

TEST_F(InstallSequence, FolderThatCannotBeMadeFailsAtThePageNamingIt) {
    // A file where the base folder should be.
    WriteFileText(Base(), "in the way");
    const std::string error = ErrorOf([&] { Install(SampleProject("Sea", "a.swf")); });
    EXPECT_EQ(error.rfind("Cannot create file \"" + Folder("Sea") + "/Sea.htm\". ", 0), 0u) << error;
    EXPECT_EQ(services.Positions, std::vector<int>{10});
    EXPECT_TRUE(desktop.Calls.empty());
}

TEST_F(InstallSequence, DamagedEntryStopsTheSequenceAtThatFile) {
    const TProject project = SampleProject("Sea", "a.flv");
    // Entry 3 (the player) stored plain: its bytes are no zlib stream, and the installer always inflates.
    TCompileStream writer;
    AddBytes(writer, StubBytes, false);
    AddBytes(writer, "project", true);
    AddBytes(writer, VideoBytes, true);
    AddBytes(writer, "not a zlib stream", false);
    AddBytes(writer, ScriptBytes, true);
    TMemoryStream packageBytes(writer.Compile().Bytes());
    TDecompileStream package;
    package.Decompile(packageBytes);

    EXPECT_EQ(ErrorOf([&] { RunInstallSequence(project, package, documents.Path() + "/", services); }), "Error");
    // The script came first and is written; the player failed; the video was never reached.
    EXPECT_EQ(ListFolder(Folder("Sea")), (std::vector<std::string>{"Sea.htm", "swfobject.js"}));
    EXPECT_EQ(services.Positions, (std::vector<int>{10, 20}));
}

TEST_F(InstallSequence, TitlesThatAreNoPlainFileNameAreRefusedBeforeAnythingIsWritten) {
    const TProject valid = SampleProject("Sea", "a.swf");
    TDecompileStream& package = Package(valid);
    const std::vector<std::string> titles = {"..", ".",   "a\\b",  "a/b", "C:x", "../../escape", "a\x01z", "tab\there",
                                             "",   "   ", "what?", "a*b", "a|b", "<x>",          "\"q\""};
    for (const std::string& title : titles) {
        TProject project = valid;
        project.FileTitle = title;
        EXPECT_EQ(ErrorOf([&] { RunInstallSequence(project, package, documents.Path() + "/", services); }),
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
    ASSERT_EQ(desktop.Calls.size(), 3u);
    const std::u16string& path = desktop.Calls[1].Path;
    EXPECT_EQ(path.substr(path.size() - 12), u"Caf\u00E9 Mer.htm");
    EXPECT_EQ(path.size(), result.PagePath.size() - 2); // two titles, each é two bytes in UTF-8 and one unit
}
