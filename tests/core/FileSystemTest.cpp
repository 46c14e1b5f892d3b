// Which file a path names, and what kind of file it is, whatever the spelling.
#include "core/FileSystem.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace tessary;
using namespace tessary::test;

// Two paths have the same identity when they lead to the same file, through dots, doubled slashes,
// hard links or symbolic links; equal content does not count.
TEST(FileIdentity, SameFileUnderEverySpelling) {
    TempDir dir;
    WriteFileText(dir / "movie.swf", "FWS");
    WriteFileText(dir / "other.swf", "FWS");
    // The folder must exist, or the system could not resolve sub/../movie.swf below.
    ASSERT_EQ(::mkdir((dir / "sub").c_str(), 0755), 0);
    ASSERT_EQ(::link((dir / "movie.swf").c_str(), (dir / "hard.swf").c_str()), 0);
    ASSERT_EQ(::symlink((dir / "movie.swf").c_str(), (dir / "soft.swf").c_str()), 0);
    // A relative link target is resolved from the link's own folder, so this works whatever the
    // current directory is.
    ASSERT_EQ(::symlink("movie.swf", (dir / "relative-link.swf").c_str()), 0);

    const auto movie = FileIdentity(dir / "movie.swf");
    // Two empty optionals compare equal, so without this check the loop could pass with no
    // identity found at all.
    ASSERT_TRUE(movie.has_value());
    for (const std::string& same : {dir / "./movie.swf", dir / "sub/../movie.swf", dir / "hard.swf", dir / "soft.swf",
                                    dir / "relative-link.swf", dir.Path() + "//movie.swf"}) {
        SCOPED_TRACE(same);
        EXPECT_EQ(FileIdentity(same), movie);
    }
    EXPECT_NE(FileIdentity(dir / "other.swf"), movie); // same bytes, another file
    EXPECT_NE(FileIdentity(dir / "sub"), movie);
    EXPECT_FALSE(FileIdentity(dir / "missing.swf").has_value());
    // The link itself exists but its target does not, and the answer follows the target.
    ASSERT_EQ(::symlink((dir / "gone").c_str(), (dir / "dangling").c_str()), 0);
    EXPECT_FALSE(FileIdentity(dir / "dangling").has_value());
}

// Links are judged by what they lead to: link.swf reports the 8 bytes of the movie, and a link to
// a device is Other. Whatever is not a regular file, folders included, must report size 0.
TEST(FileStatus, KindsAndSizes) {
    TempDir dir;
    WriteFileText(dir / "movie.swf", "FWS12345");
    WriteFileText(dir / "empty.swf", "");
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    ASSERT_EQ(::symlink((dir / "movie.swf").c_str(), (dir / "link.swf").c_str()), 0);
    ASSERT_EQ(::symlink("/dev/zero", (dir / "zero-link").c_str()), 0);
    struct Case {
        std::string path;
        TFileKind kind;
        std::int64_t size;
    };
    const Case cases[] = {
        {dir / "movie.swf", TFileKind::Regular, 8},
        {dir / "link.swf", TFileKind::Regular, 8},
        {dir / "empty.swf", TFileKind::Regular, 0},
        {dir / "missing.swf", TFileKind::Missing, 0},
        {dir.Path(), TFileKind::Other, 0},
        {dir / "pipe", TFileKind::Other, 0}, // asking must not open it: that would block
        {"/dev/zero", TFileKind::Other, 0},
        {dir / "zero-link", TFileKind::Other, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const TFileStatus status = FileStatus(c.path);
        EXPECT_EQ(status.Kind, c.kind);
        EXPECT_EQ(status.Size, c.size);
        // The shortcut has to agree with FileStatus for each case.
        EXPECT_EQ(IsRegularFile(c.path), c.kind == TFileKind::Regular);
    }
}
