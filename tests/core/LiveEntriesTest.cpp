// The live wallpaper's entries behind the movie: the manifest's checks, the writer and the readers, and installers
// made before them.
#include "core/CompileUnit.h"
#include "core/DecompileUnit.h"
#include "core/Exceptions.h"
#include "core/InstallerPackage.h"
#include "core/Streams.h"
#include "core/SysUtils.h"

#include "support/Message.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace tessary;
using namespace tessary::test;

namespace {
// The file stream is local and gone by the time the reader is returned, so everything callers do
// with the reader afterwards has to work without it.
std::unique_ptr<TDecompileStream> ReadInstaller(const std::string& path) {
    auto reader = std::make_unique<TDecompileStream>();
    TFileStream file(path, TFileStream::Mode::OpenReadShared);
    Check(file.Status());
    Check(reader->Decompile(file));
    return reader;
}

// The host comes first because the manifest's checks refuse any other order. The rest share one
// folder, and the four paths make four file entries in the round trip below.
const std::vector<std::string> SampleLivePaths = {"TessaryLive.exe", "ruffle/ruffle.js", "ruffle/core.js",
                                                  "ruffle/LICENSE_MIT"};

// A package with the given entries in memory and the manifest text as entry 5, then the files named in it.
std::string PackageWithManifest(const std::string& manifest, int files) {
    TCompileStream writer;
    // These five fillers take indices 0 to 4, which puts the manifest at 5 and the first listed
    // file at 6. A manifest of two paths with two files gives 8 entries.
    for (int i = 0; i < 5; ++i) {
        TMemoryStream entry(std::vector<std::uint8_t>{'M', 'Z'});
        writer.AddStream(entry, i > 0);
    }
    // The text goes in unchecked, byte for byte, so a package can carry a list that AddLiveFiles
    // would refuse to write.
    TMemoryStream list(std::vector<std::uint8_t>(manifest.begin(), manifest.end()));
    writer.AddStream(list, true);
    // The number of files is independent of the manifest's lines, so a test can supply fewer than
    // the list names.
    for (int i = 0; i < files; ++i) {
        TMemoryStream file(std::vector<std::uint8_t>{'x'});
        writer.AddStream(file, true);
    }
    return writer.Compile().AsString();
}
} // namespace

TEST(LiveManifest, AcceptsRelativePlainPathsAndRefusesTheRest) {
    EXPECT_EQ(Check(ParseLiveManifest(LiveManifestText(SampleLivePaths))), SampleLivePaths);
    // Each path gets its own line end, the last one too. That is how a list cut short can be told
    // from a whole one, as the second refused text shows.
    EXPECT_EQ(LiveManifestText({"TessaryLive.exe", "ruffle/a.js"}), "TessaryLive.exe\nruffle/a.js\n");
    EXPECT_EQ(Check(ParseLiveManifest("TessaryLive.exe\n")), std::vector<std::string>{"TessaryLive.exe"});
    // After the first three, each text starts with a valid host line and finishes with a line end,
    // so the refusal can only come from what stands between or after. Keep that form when adding a
    // case, or it may pass for the wrong reason.
    const char* refused[] = {
        "",                                            // no files at all
        "TessaryLive.exe",                             // cut short: no line end
        "ruffle/ruffle.js\nTessaryLive.exe\n",         // the host must come first
        "TessaryLive.exe\n\nruffle/a.js\n",            // an empty line
        "TessaryLive.exe\n../evil.exe\n",              // out of the base folder
        "TessaryLive.exe\nruffle/../../evil.exe\n",    // out of it further down
        "TessaryLive.exe\n./a.js\n",                   // "."
        "TessaryLive.exe\n/etc/passwd\n",              // absolute
        "TessaryLive.exe\nC:/Windows/evil.dll\n",      // a drive
        "TessaryLive.exe\nC:evil.dll\n",               // a drive, relative to its current folder
        "TessaryLive.exe\nruffle\\..\\evil.dll\n",     // Windows delimiters
        "TessaryLive.exe\n\\\\server\\share\\x\n",     // a network path
        "TessaryLive.exe\nruffle//a.js\n",             // an empty folder name
        "TessaryLive.exe\nruffle/a.js/\n",             // an empty file name
        "TessaryLive.exe\nruffle/ a.js\n",             // a name Windows would trim
        "TessaryLive.exe\nruffle/a.\n",                // a name Windows would cut
        "TessaryLive.exe\nruffle/NUL.js\n",            // a device
        "TessaryLive.exe\nCOM\xB9.js\n",               // a device since Windows 10: a superscript port
        "TessaryLive.exe\nLPT\xC2\xB2/a.js\n",          // the same in UTF-8, as a folder
        "TessaryLive.exe\nruffle/a\r.js\n",            // a control character
        "TessaryLive.exe\nruffle/a.js\nRUFFLE/A.JS\n", // twice, as Windows compares names
        "TessaryLive.exe\nTessaryLive.exe\n",          // the host twice
        "TessaryLive.exe\nOther Wallpaper/Wallpaper.swf\n", // into a wallpaper's folder
        "TessaryLive.exe\nSea/Uninstall.ini\n",         // a wallpaper's record
        "TessaryLive.exe\nnotes.txt\n",                 // a file of the user's beside the host
        "TessaryLive.exe\nruffle\n",                    // the player folder itself, as a file
        "TessaryLive.exe\nruffles/a.js\n",              // a folder that only begins like it
        "TessaryLive.exe\nruffle/a.js\nSea/TessaryLive.exe\n", // the host's name elsewhere
    };
    for (const char* text : refused) {
        SCOPED_TRACE(text);
        // Message gives the text of what was thrown, or "(no error)" when nothing was, so a text
        // wrongly accepted fails the comparison too.
        EXPECT_EQ(Message([&] { Check(ParseLiveManifest(text)); }), "Stream read error");
    }
}

TEST(LiveManifest, FoldersAndPaths) {
    // Files directly in the base folder add no folder, so the host contributes nothing.
    EXPECT_EQ(LiveManifestFolders(SampleLivePaths), std::vector<std::string>{"ruffle"});
    EXPECT_EQ(LiveManifestFolders({"TessaryLive.exe", "a/b/c.js", "a/d.js", "e/f.js"}),
              (std::vector<std::string>{"a", "a/b", "e"}));
    // The base is kept as given, its own slash included; only the slash inside the manifest path
    // becomes the platform's delimiter.
    EXPECT_EQ(LiveFilePath("base/", "ruffle/ruffle.js"), std::string("base/ruffle") + PathDelim + "ruffle.js");
}

TEST(LiveEntries, RoundTripWithAndWithoutTheLiveFiles) {
    TempDir dir;
    WriteFileText(dir / "stub", "MZ stub");
    WriteFileText(dir / "project", "[Settings]\r\n");
    WriteFileText(dir / "movie", "FWS movie bytes");
    std::filesystem::create_directories(dir / "live/ruffle");
    for (const auto& path : SampleLivePaths) {
        WriteFileText(dir / ("live/" + path), "content of " + path);
    }

    struct Case {
        const char* name;
        bool video;
        bool live;
        // Entries expected in the package: 3 for program, project and movie, 5 with player and
        // script. With live files it is those 5, the manifest and one per path, so 6 + 4 = 10.
        int count;
    };
    for (const Case& c : {Case{"movie", false, false, 3}, Case{"video", true, false, 5},
                          Case{"movie, live", false, true, 6 + int(SampleLivePaths.size())},
                          Case{"video, live", true, true, 6 + int(SampleLivePaths.size())}}) {
        SCOPED_TRACE(c.name);
        const std::string out = dir / "out.exe";
        {
            // The inner block destroys the writer before ReadInstaller opens the same path. Each
            // case writes over the out.exe of the case before.
            TInstallerWriter writer(out, {});
            writer.Add(TInstallerEntry::Program, dir / "stub");
            writer.Add(TInstallerEntry::Project, dir / "project");
            writer.Add(TInstallerEntry::Movie, dir / "movie");
            if (c.video) {
                writer.Add(TInstallerEntry::Player, dir / "movie");
                writer.Add(TInstallerEntry::Script, dir / "movie");
            } else if (c.live) {
                // Without a video the player and script places are still filled, with empty
                // entries, so the manifest keeps index 5 whether or not there is a video.
                writer.AddEmpty(TInstallerEntry::Player);
                writer.AddEmpty(TInstallerEntry::Script);
            }
            if (c.live) {
                writer.AddLiveFiles(SampleLivePaths, dir / "live/");
            }
            writer.Commit();
        }
        auto reader = ReadInstaller(out);
        // An assertion that stops the test, since the reads below use fixed indices into these
        // entries.
        ASSERT_EQ(reader->Count(), c.count);
        EXPECT_EQ(Check(reader->GetStream(2, true))->AsString(), "FWS movie bytes");
        // A package without live files yields an empty list and no error, and the loop below then
        // does nothing.
        const std::vector<std::string> live = Check(ReadLiveManifest(*reader));
        EXPECT_EQ(live, c.live ? SampleLivePaths : std::vector<std::string>{});
        for (std::size_t i = 0; i < live.size(); ++i) {
            EXPECT_NE(reader->StoredSize(LiveFileEntryIndex(i)), 0);
            // The same target is used for each file, so extraction must replace the old content
            // entirely: ruffle/core.js is two characters shorter than ruffle/ruffle.js before it,
            // and a leftover tail would show.
            const std::string target = dir / "extracted";
            Check(reader->SaveEntryToFile(LiveFileEntryIndex(i), true, target));
            EXPECT_EQ(ReadFileText(target), "content of " + live[i]);
        }
        // Only this case went through AddEmpty; its entry must read back as a stream of size 0,
        // not as an error.
        if (c.live && !c.video) {
            EXPECT_EQ(Check(reader->GetStream(EntryIndex(TInstallerEntry::Script), true))->Size(), 0);
        }
    }
}

TEST(LiveEntries, TheWriterRefusesABadListAndAMissingFile) {
    TempDir dir;
    WriteFileText(dir / "stub", "MZ stub");
    // Each call builds its own writer, and an exception from any step leaves the lambda before
    // Commit has completed.
    const auto writer = [&](const std::vector<std::string>& paths) {
        TInstallerWriter w(dir / "out.exe", {});
        w.Add(TInstallerEntry::Program, dir / "stub");
        w.Add(TInstallerEntry::Project, dir / "stub");
        w.Add(TInstallerEntry::Movie, dir / "stub");
        w.AddEmpty(TInstallerEntry::Player);
        w.AddEmpty(TInstallerEntry::Script);
        w.AddLiveFiles(paths, dir / "");
        w.Commit();
    };
    EXPECT_EQ(Message([&] { writer({"TessaryLive.exe", "../stub"}); }), "Stream read error");
    // The list itself is valid here, but the folder holds no such file. Only the fact of an error
    // is checked, not its wording.
    EXPECT_NE(Message([&] { writer({"TessaryLive.exe"}); }), "(no error)"); // no such file
    EXPECT_FALSE(std::filesystem::exists(dir / "out.exe"));
}

TEST(LiveEntries, ADamagedManifestIsRefusedByTheReader) {
    const std::string good = LiveManifestText({"TessaryLive.exe", "ruffle/a.js"});
    struct Case {
        const char* name;
        std::string package;
    };
    // The first three packages hold as many files as their lists have lines, so the path alone is
    // at fault. The fourth has a valid list of two with one file. The last gives its length, 4,
    // because the text starts with a zero byte and would otherwise end up empty.
    const Case cases[] = {
        {"a path out of the folder", PackageWithManifest("TessaryLive.exe\n../../a.js\n", 2)},
        {"an absolute path", PackageWithManifest("TessaryLive.exe\n/a.js\n", 2)},
        {"a drive", PackageWithManifest("TessaryLive.exe\nD:\\a.js\n", 2)},
        {"fewer files than it lists", PackageWithManifest(good, 1)},
        {"not text at all", PackageWithManifest(std::string("\0\1\2\n", 4), 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TDecompileStream reader;
        TMemoryStream source(std::vector<std::uint8_t>(c.package.begin(), c.package.end()));
        Check(reader.Decompile(source));
        EXPECT_EQ(Message([&] { Check(ReadLiveManifest(reader)); }), "Stream read error");
    }
    // The same package whole is read.
    TDecompileStream reader;
    // The counterpart of the fourth case, the same list with both files present, shows that the
    // helper's packages are readable and the refusals are due to the damage.
    const std::string whole = PackageWithManifest(good, 2);
    TMemoryStream source(std::vector<std::uint8_t>(whole.begin(), whole.end()));
    Check(reader.Decompile(source));
    EXPECT_EQ(Check(ReadLiveManifest(reader)), (std::vector<std::string>{"TessaryLive.exe", "ruffle/a.js"}));
}

TEST(LiveEntries, AnInstallerMadeBeforeHasNone) {
    auto reader = ReadInstaller(std::string(TESSARY_TEST_SOURCE_DIR) + "/fixtures/legacy/legacy-installer.exe");
    // Five entries end at index 4, so there is no manifest at index 5; that must read as no live
    // files, not as a damaged package.
    EXPECT_EQ(reader->Count(), 5);
    EXPECT_TRUE(Check(ReadLiveManifest(*reader)).empty());
}
