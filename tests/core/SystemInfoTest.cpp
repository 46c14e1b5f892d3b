/*
 * Checks the folder lookups of TSystemInfo in a controlled environment and its recursive file
 * listing on a small tree. The lookups depend on environment variables and on a user-dirs.dirs
 * file, so each test first points these at temporary folders and then asks. The listing test also
 * counts the calls to the shared ProcessMessages hook.
 */
#include "core/Exceptions.h"
#include "core/SysUtils.h"
#include "core/SystemInfoUnit.h"

#include "support/Environment.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace tessary;
using tessary::test::TempDir;
using tessary::test::TEnvironment;

namespace {
std::string Fixture(const char* name) {
    return std::string(TESSARY_TEST_SOURCE_DIR) + "/fixtures/" + name;
}
} // namespace

TEST(SystemInfo, FoldersFromTheUsersXdgSettings) {
    TempDir home;
    std::filesystem::create_directories(home / ".config");
    std::filesystem::copy_file(Fixture("user-dirs.dirs"), home / ".config/user-dirs.dirs");
    TEnvironment env;
    env.Set("HOME", home.Path());
    // Without this variable the settings are looked for under HOME in .config, where the fixture
    // was just copied; a value from the user's own session would lead elsewhere.
    env.Unset("XDG_CONFIG_HOME");
    env.Unset("XDG_DATA_HOME");
    env.Set("TMPDIR", "/var/tmp");

    TSystemInfo info;
    struct Case {
        int kind;
        std::string path;
    };
    // Found folders end with exactly one delimiter. The numbers with an empty path show that a
    // folder without an answer gives empty text and no error.
    const Case cases[] = {
        {0, home / "Desktop/"},
        {4, home / "My Documents/"},
        {5, home / ".config/"},
        {15, "/srv/templates/"}, // already ends with a delimiter: unchanged
        {16, home / ".local/share/"},
        {19, "/var/tmp/"},
        {1, ""},
        {17, ""},
        {26, ""},
        {27, ""},
        {255, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(Check(info.GetSystemPath(static_cast<TSystemFolder>(c.kind))), c.path);
    }
    EXPECT_EQ(info.GetTempDirectory(), "/var/tmp/");
}

TEST(SystemInfo, MissingDocumentsSettingGivesEmptyText) {
    TempDir config;
    TEnvironment env;
    env.Set("XDG_CONFIG_HOME", config.Path());
    env.Unset("TMPDIR");
    TSystemInfo info;
    EXPECT_EQ(Check(info.GetSystemPath(TSystemFolder::Documents)), ""); // no user-dirs.dirs at all
    // The file now exists but has no entry for documents, which must give the same result as no
    // file.
    tessary::test::WriteFileText(config / "user-dirs.dirs", "XDG_MUSIC_DIR=\"$HOME/Music\"\n");
    EXPECT_EQ(Check(info.GetSystemPath(TSystemFolder::Documents)), "");
    EXPECT_EQ(info.GetTempDirectory(), "/tmp/");
}

TEST(SystemInfo, FindAllGoesDepthFirstAndUpperCasesLetters) {
    TempDir dir;
    std::filesystem::create_directories(dir / "Sub/Deeper");
    tessary::test::WriteFileText(dir / "a.txt", "1");
    tessary::test::WriteFileText(dir / "z.txt", "1");
    tessary::test::WriteFileText(dir / "Sub/b.txt", "2");
    tessary::test::WriteFileText(dir / "Sub/Deeper/c\xe4.txt", "3");
    TSystemInfo info;
    TStringList list;
    list.Add("kept");
    int pumped = 0;
    // The hook is static and this lambda refers to a local variable, so it has to be cleared again
    // before the test ends.
    TSystemInfo::ProcessMessages = [&] { ++pumped; };
    info.FindAll(dir.Path(), list);
    TSystemInfo::ProcessMessages = nullptr;

    const std::string root = UpperCase(dir.Path());
    // Skips "kept", the line that was there before: FindAll adds to the list. The rest is sorted
    // because a file system returns names in no fixed order.
    std::vector<std::string> sorted(list.Lines.begin() + 1, list.Lines.end());
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(list[0], "kept");
    EXPECT_EQ(sorted, (std::vector<std::string>{root + "/A.TXT", root + "/SUB/B.TXT", root + "/SUB/DEEPER/C\xe4.TXT",
                                                root + "/Z.TXT"}));
    // Depth first: everything below SUB is listed together, never interleaved with the root's files.
    std::vector<int> inSub;
    for (int i = 1; i < list.Count(); ++i) {
        if (list[i].find("/SUB/") != std::string::npos) {
            inSub.push_back(i);
        }
    }
    // Must hold before the two elements are used.
    ASSERT_EQ(inSub.size(), 2u);
    EXPECT_EQ(inSub[1] - inSub[0], 1);
    EXPECT_EQ(pumped, 3); // once per folder listed

    TStringList none;
    // A folder that does not exist adds nothing and throws nothing.
    info.FindAll(dir / "missing", none);
    EXPECT_TRUE(none.Empty());
}
