// TSystemInfo on Windows: the registry, the system's folder calls, the shell, file listing and system.ini.
#include "core/Exceptions.h"
#include "core/StringList.h"
#include "core/SystemInfoUnit.h"

#include "Win32TestSupport.h"

#include <gtest/gtest.h>
#include <shlobj.h>
#include <windows.h>

#include <algorithm>
#include <memory>
#include <set>

using namespace tessary;
using tessary::test::TSavedRegValue;
using tessary::test::TScratchFolder;

namespace {

// Checks how TSystemInfo turns a folder kind into a path, lists files and sets the screen saver.
// Folder kinds get their text from a user value, a machine value or a system call, and the tests
// compare it with values they have just stored or with what the same system call gives them.
// Registry values are saved through TSavedRegValue before they are changed, and the screen saver
// fixture puts back its entry in system.ini. Where whole keys must be missing or locked, the two
// registry roots are redirected to scratch keys, which are removed only after the real roots are
// back.
const char* const ShellFoldersKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
const char* const MachineKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";

// Pairs the number cast to TSystemFolder with the registry value that kind must read.
struct TNamedKind {
    int kind;
    const char* name;
};
// The numbers 17 to 20 appear in neither table; kinds such as Windows and Temp are compared with
// system calls instead.
const TNamedKind UserKinds[] = {
    {0, "Desktop"},  {1, "Start Menu"}, {2, "Programs"},   {3, "Startup"},    {4, "Personal"},      {5, "AppData"},
    {6, "Fonts"},    {7, "SendTo"},     {8, "Recent"},     {9, "Favorites"},  {10, "Cache"},        {11, "Cookies"},
    {12, "History"}, {13, "NetHood"},   {14, "PrintHood"}, {15, "Templates"}, {16, "Local AppData"}};
const TNamedKind MachineKinds[] = {{21, "ProgramFilesDir"}, {22, "CommonFilesDir"}, {23, "ConfigPath"},
                                   {24, "DevicePath"},      {25, "MediaPath"},      {26, "WallPaperDir"}};

// The call returns the length without the terminating zero, which becomes the string's length; a
// failed call returns 0 and gives an empty string.
std::string WindowsFolder() {
    char buffer[MAX_PATH + 1] = {};
    return std::string(buffer, ::GetWindowsDirectoryA(buffer, sizeof buffer));
}
std::string SystemFolder() {
    char buffer[MAX_PATH + 1] = {};
    return std::string(buffer, ::GetSystemDirectoryA(buffer, sizeof buffer));
}
// Unlike the two folders above, this one comes from the system with its trailing backslash, so
// callers must not add another. The call also takes its size before the buffer.
std::string TempFolder() {
    char buffer[MAX_PATH + 2] = {};
    return std::string(buffer, ::GetTempPathA(sizeof buffer, buffer));
}

// Saves every value of one table, so that a test may set them all.
std::vector<std::unique_ptr<TSavedRegValue>> SaveAll(HKEY root, const char* key, const TNamedKind* begin,
                                                     const TNamedKind* end) {
    // Entry i belongs to entry i of the table, which the callers rely on when they set values by
    // index. They keep the vector for the whole test, as it holds the saved values.
    std::vector<std::unique_ptr<TSavedRegValue>> saved;
    for (auto* k = begin; k != end; ++k) {
        saved.push_back(std::make_unique<TSavedRegValue>(root, key, k->name));
    }
    return saved;
}

} // namespace

// Every value set to its own text: a kind mapped to the wrong name shows up as another kind's text.
TEST(SystemInfoWin32, UserShellFolderKindsReadTheirOwnValue) {
    auto saved = SaveAll(HKEY_CURRENT_USER, ShellFoldersKey, std::begin(UserKinds), std::end(UserKinds));
    for (std::size_t i = 0; i < saved.size(); ++i) {
        // Number and name both go into the text: kind 4 stores C:\Kind4\Personal and must come
        // back as C:\Kind4\Personal\.
        saved[i]->SetString("C:\\Kind" + std::to_string(UserKinds[i].kind) + "\\" + UserKinds[i].name);
    }

    TSystemInfo info;
    for (const auto& k : UserKinds) {
        EXPECT_EQ(Check(info.GetSystemPath(static_cast<TSystemFolder>(k.kind))),
                  "C:\\Kind" + std::to_string(k.kind) + "\\" + k.name + "\\")
            << "kind " << k.kind;
    }
}

TEST(SystemInfoWin32, MachineKindsReadTheirOwnValue) {
    auto saved = SaveAll(HKEY_LOCAL_MACHINE, MachineKey, std::begin(MachineKinds), std::end(MachineKinds));
    for (std::size_t i = 0; i < saved.size(); ++i) {
        // The stored text has no trailing backslash, so the look-up has to add it: kind 21 stores
        // D:\Machine21 and gives D:\Machine21\.
        saved[i]->SetString("D:\\Machine" + std::to_string(MachineKinds[i].kind));
    }

    TSystemInfo info;
    for (const auto& k : MachineKinds) {
        EXPECT_EQ(Check(info.GetSystemPath(static_cast<TSystemFolder>(k.kind))),
                  "D:\\Machine" + std::to_string(k.kind) + "\\")
            << "kind " << k.kind << " (" << k.name << ")";
    }
}

TEST(SystemInfoWin32, SystemKindsFollowTheSystemCalls) {
    TSystemInfo info;
    EXPECT_EQ(Check(info.GetSystemPath(TSystemFolder::Windows)), WindowsFolder() + "\\");
    EXPECT_EQ(Check(info.GetSystemPath(TSystemFolder::System)), SystemFolder() + "\\");
    // The temporary folder already ends with a backslash and gets no second one.
    EXPECT_EQ(Check(info.GetSystemPath(TSystemFolder::Temp)), TempFolder());
    EXPECT_EQ(Check(info.GetSystemPath(TSystemFolder::Temp)).back(), '\\');
    // Compares the last two characters, so a doubled backslash is caught even though the check
    // above would accept it.
    EXPECT_NE(Check(info.GetSystemPath(TSystemFolder::Temp))
                  .substr(Check(info.GetSystemPath(TSystemFolder::Temp)).size() - 2),
              "\\\\");
    // The drive of the system folder, as C:\ on a system on drive C.
    const std::string drive = Check(info.GetSystemPath(TSystemFolder::SystemDrive));
    EXPECT_EQ(drive, SystemFolder().substr(0, 2) + "\\");
    EXPECT_EQ(drive.size(), 3u);
    EXPECT_EQ(drive[1], ':');
}

TEST(SystemInfoWin32, KindsPastTheTableAreEmpty) {
    TSystemInfo info;
    // The last kind in the tables is 26, so 27 is the first without a meaning. These kinds must
    // give empty text and no error, since Check would throw on one.
    for (int kind = 27; kind <= 255; ++kind) {
        EXPECT_EQ(Check(info.GetSystemPath(static_cast<TSystemFolder>(kind))), "") << "kind " << kind;
    }
}

TEST(SystemInfoWin32, ValueTextsAndTheTrailingBackslash) {
    // One value under each root, so the same texts go through both the user look-up and the
    // machine look-up.
    TSavedRegValue personal(HKEY_CURRENT_USER, ShellFoldersKey, "Personal");
    TSavedRegValue media(HKEY_LOCAL_MACHINE, MachineKey, "MediaPath");
    // 3 characters for the drive and 256 letters make 259; the backslash added by the look-up
    // brings the result to 260.
    const std::string long259 = "C:\\" + std::string(256, 'L');        // 259 characters
    // Already ends with a backslash, so nothing may be added and the result stays at 260.
    const std::string long260 = "C:\\" + std::string(256, 'M') + "\\"; // 260, the delimiter included
    // 3 + 200 + 1 + 200 = 404 characters, which would be cut if the value were read into a buffer
    // of MAX_PATH.
    const std::string longer = "C:\\" + std::string(200, 'N') + "\\" + std::string(200, 'O'); // past MAX_PATH
    struct Case {
        const char* what;
        std::string value;
        DWORD type;
        std::string expected;
    } cases[] = {
        {"plain", "C:\\Data\\Documents", REG_SZ, "C:\\Data\\Documents\\"},
        {"ends with a backslash", "C:\\Data\\", REG_SZ, "C:\\Data\\"},
        {"empty", "", REG_SZ, ""},
        {"expandable, not expanded", "%USERPROFILE%\\Docs", REG_EXPAND_SZ, "%USERPROFILE%\\Docs\\"},
        {"spaces and code-page letters", "C:\\Mes documents \xE9t\xE9", REG_SZ, "C:\\Mes documents \xE9t\xE9\\"},
        {"259 characters", long259, REG_SZ, long259 + "\\"},
        {"260 characters", long260, REG_SZ, long260},
        {"longer than a path may be", longer, REG_SZ, longer + "\\"},
        {"a bare drive", "C:", REG_SZ, "C:\\"},
    };
    TSystemInfo info;
    for (const auto& c : cases) {
        personal.SetString(c.value, c.type);
        media.SetString(c.value, c.type);
        EXPECT_EQ(Check(info.GetSystemPath(TSystemFolder::Documents)), c.expected) << c.what;
        EXPECT_EQ(Check(info.GetSystemPath(TSystemFolder::Media)), c.expected) << c.what << " (machine value)";
    }
}

TEST(SystemInfoWin32, TextEndsAtTheFirstZeroCharacter) {
    TSavedRegValue personal(HKEY_CURRENT_USER, ShellFoldersKey, "Personal");
    // The array holds 19 bytes: 8 and a zero, then 9 and a zero. The stored size covers both
    // parts, so a reader that trusted the size would return the second one too.
    const char data[] = "C:\\First\0C:\\Second"; // stored with both parts
    personal.SetRaw(REG_SZ, data, sizeof data);
    EXPECT_EQ(Check(TSystemInfo().GetSystemPath(TSystemFolder::Documents)), "C:\\First\\");
    // Stored without any terminating zero at all.
    personal.SetRaw(REG_SZ, "C:\\Bare", 7);
    // Only the 7 characters were stored, so the end of the text must come from the value's size
    // and not from a zero.
    EXPECT_EQ(Check(TSystemInfo().GetSystemPath(TSystemFolder::Documents)), "C:\\Bare\\");
}

TEST(SystemInfoWin32, MissingValueGivesEmptyTextWithoutBackslash) {
    TSavedRegValue personal(HKEY_CURRENT_USER, ShellFoldersKey, "Personal");
    TSavedRegValue wallpaper(HKEY_LOCAL_MACHINE, MachineKey, "WallPaperDir");
    personal.Delete();
    wallpaper.Delete();
    TSystemInfo info;
    // An empty result must stay empty: a backslash added to it would name the root of the current
    // drive.
    EXPECT_EQ(Check(info.GetSystemPath(TSystemFolder::Documents)), "");
    EXPECT_EQ(Check(info.GetSystemPath(TSystemFolder::Wallpapers)), "");
}

TEST(SystemInfoWin32, ValueOfAnotherTypeIsAnError) {
    TSavedRegValue personal(HKEY_CURRENT_USER, ShellFoldersKey, "Personal");
    TSavedRegValue config(HKEY_LOCAL_MACHINE, MachineKey, "ConfigPath");
    // These bytes would read as the text "C:" if the type were ignored, so the error can come only
    // from checking the type.
    const BYTE binary[] = {'C', ':', 0};
    struct Case {
        const char* what;
        DWORD type;
    } cases[] = {{"REG_DWORD", REG_DWORD}, {"REG_BINARY", REG_BINARY}, {"REG_MULTI_SZ", REG_MULTI_SZ}};
    TSystemInfo info;
    for (const auto& c : cases) {
        if (c.type == REG_DWORD) {
            personal.SetDword(4);
            config.SetDword(23);
        } else {
            personal.SetRaw(c.type, binary, sizeof binary);
            config.SetRaw(c.type, binary, sizeof binary);
        }
        try {
            // Check turns the failed result into an exception, so the next line is reached only
            // when the wrong type was accepted.
            Check(info.GetSystemPath(TSystemFolder::Documents));
            ADD_FAILURE() << c.what << ": no error for Personal";
        } catch (const Exception& e) {
            // The message carries the name of the registry value, not the number or name of the
            // folder kind.
            EXPECT_EQ(e.Message(), "Invalid data type for 'Personal'") << c.what;
        }
        try {
            Check(info.GetSystemPath(TSystemFolder::Config));
            ADD_FAILURE() << c.what << ": no error for ConfigPath";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), "Invalid data type for 'ConfigPath'") << c.what;
        }
        // Only the value asked for is read: the other kinds are unaffected.
        EXPECT_EQ(Check(info.GetSystemPath(TSystemFolder::System)), SystemFolder() + "\\") << c.what;
    }
}

TEST(SystemInfoWin32, TemporaryFolderOfFullPathLength) {
    // GetTempPathA takes the process's TMP first. Windows gives folders of up to MAX_PATH characters with the
    // backslash; Wine one fewer. The longest that the system gives must come back whole.
    char old[MAX_PATH + 1] = {};
    // A length of 0 means that TMP was not set (or was empty); it is then removed again below
    // instead of being set to an empty text.
    const DWORD oldLength = ::GetEnvironmentVariableA("TMP", old, sizeof old);
    TScratchFolder scratch;
    int tried = 0;
    // Lengths without the trailing backslash, so the system's answers would have 260 and 259
    // characters.
    for (std::size_t length : {259u, 258u}) {
        std::string folder = scratch.Path() + "\\";
        // Fills up to the exact length: a scratch path of 40 characters and its backslash make 41,
        // and 218 letters bring it to 259. The folder is never created, as GetTempPathA does not
        // check that it exists.
        folder += std::string(length - folder.size(), 't');
        ::SetEnvironmentVariableA("TMP", folder.c_str());
        // Asked while the long TMP is in force, to learn whether this system accepts the length at
        // all.
        const std::string fromSystem = TempFolder();
        TSystemInfo info;
        const std::string temp = info.GetTempDirectory();
        const std::string kind19 = Check(info.GetSystemPath(TSystemFolder::Temp));
        ::SetEnvironmentVariableA("TMP", oldLength ? old : nullptr);
        // TMP is already restored here, so the checks below cannot leave the long path behind. If
        // the system fell back to another folder, this length says nothing about TSystemInfo and
        // is passed over.
        if (fromSystem != folder + "\\") {
            continue;
        }
        ++tried;
        EXPECT_EQ(temp, folder + "\\") << length << " characters";
        EXPECT_EQ(kind19, folder + "\\") << length << " characters";
    }
    // Without this the test would pass with nothing compared if both lengths were passed over.
    EXPECT_GT(tried, 0) << "the system gave no temporary folder near the path limit";
}

TEST(SystemInfoWin32, WindowsPathEndsWithBackslash) {
    EXPECT_EQ(TSystemInfo().GetWindowsPath(), WindowsFolder() + "\\");
}

TEST(SystemInfoWin32, CacheDirectoryIsTheShellsFolderWithoutBackslash) {
    TSystemInfo info;
    char buffer[MAX_PATH + 1] = {};
    // The last argument is FALSE, so the shell only looks the folder up and does not create it.
    ASSERT_TRUE(::SHGetSpecialFolderPathA(nullptr, buffer, CSIDL_PERSONAL, FALSE));
    EXPECT_EQ(info.GetCacheDirectory(CSIDL_PERSONAL, 0), buffer);
    // Here the path comes without the backslash that GetWindowsPath adds, so callers have to put
    // in their own separator before a file name.
    EXPECT_EQ(info.GetCacheDirectory(CSIDL_WINDOWS, 0), WindowsFolder());
    EXPECT_EQ(info.GetCacheDirectory(CSIDL_SYSTEM, 0), SystemFolder());
    EXPECT_NE(info.GetCacheDirectory(CSIDL_INTERNET_CACHE, 0), "");
    EXPECT_NE(info.GetCacheDirectory(CSIDL_INTERNET_CACHE, 0).back(), '\\');
    // No such folder, or one without a file-system path.
    EXPECT_EQ(info.GetCacheDirectory(0x7F, 0), "");
    EXPECT_EQ(info.GetCacheDirectory(CSIDL_DRIVES, 0), "");
    // The owner window is only handed on: a real one changes nothing.
    EXPECT_EQ(info.GetCacheDirectory(CSIDL_WINDOWS, reinterpret_cast<std::uintptr_t>(::GetDesktopWindow())),
              WindowsFolder());
}

TEST(SystemInfoWin32, FindAllListsEveryFileDepthFirstUpperCased) {
    TScratchFolder scratch;
    const std::string root = scratch.Folder("Data");
    scratch.Folder("Data\\Sub\\Deeper");
    scratch.Folder("Data\\Empty");
    scratch.File("Data\\a.txt");
    scratch.File("Data\\Mixed Case.Txt");
    scratch.File("Data\\z\xE4.txt"); // a letter of the code page beyond a-z stays as it is
    scratch.File("Data\\Sub\\b.txt");
    scratch.File("Data\\Sub\\Deeper\\c.txt");
    const std::string hidden = scratch.File("Data\\Sub\\hidden.txt");
    const std::string readOnly = scratch.File("Data\\readonly.txt");
    ::SetFileAttributesA(hidden.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
    ::SetFileAttributesA(readOnly.c_str(), FILE_ATTRIBUTE_READONLY);

    int pumped = 0;
    // The hook is shared by all TSystemInfo objects and this lambda refers to a local counter, so
    // it must be cleared before the test returns; otherwise a later search would call into a dead
    // variable.
    TSystemInfo::ProcessMessages = [&] { ++pumped; };
    TStringList list;
    // An entry from before the search shows that FindAll appends to the list and does not clear
    // it.
    list.Add("kept");
    TSystemInfo().FindAll(root, list);
    TSystemInfo::ProcessMessages = nullptr;

    std::string upper = root;
    // Changes only a to z by subtracting 32, as 'a' (97) to 'A' (65). The root is converted as
    // well because the listing upper-cases the whole path and not just the file name.
    std::transform(upper.begin(), upper.end(), upper.begin(), [](char c) { return c >= 'a' && c <= 'z' ? c - 32 : c; });
    // A set, since the order in which the file system returns entries is not fixed. The folders
    // themselves are absent: only files are listed.
    const std::set<std::string> expected = {
        upper + "\\A.TXT",      upper + "\\MIXED CASE.TXT",  upper + "\\Z\xE4.TXT",         upper + "\\READONLY.TXT",
        upper + "\\SUB\\B.TXT", upper + "\\SUB\\HIDDEN.TXT", upper + "\\SUB\\DEEPER\\C.TXT"};
    // 1 entry from before and 7 files make 8. It is an ASSERT because the lines below index into
    // the list, and comparing counts also catches a file listed twice, which the set would hide.
    ASSERT_EQ(list.Count(), 1 + static_cast<int>(expected.size()));
    EXPECT_EQ(list[0], "kept");
    std::vector<std::string> found(list.Lines.begin() + 1, list.Lines.end());
    EXPECT_EQ(std::set<std::string>(found.begin(), found.end()), expected);

    // Depth first: the files below Sub come one after another, whatever the order of the listing.
    std::vector<int> inSub;
    for (std::size_t i = 0; i < found.size(); ++i) {
        if (found[i].rfind(upper + "\\SUB\\", 0) == 0) {
            inSub.push_back(static_cast<int>(i));
        }
    }
    ASSERT_EQ(inSub.size(), 3u);
    // The indexes were collected in rising order, so three of them are adjacent exactly when last
    // minus first is 2, as for 2, 3, 4. A foreign file between them would give 3 or more.
    EXPECT_EQ(inSub.back() - inSub.front(), 2) << "a file of Data was listed in the middle of Sub";
    // Once for each folder searched: Data, Sub, Deeper, Empty.
    EXPECT_EQ(pumped, 4);
}

TEST(SystemInfoWin32, FindAllOnEmptyOrMissingFolderAddsNothing) {
    TScratchFolder scratch;
    TStringList list;
    list.Add("kept");
    TSystemInfo info;
    info.FindAll(scratch.Folder("Empty"), list);
    info.FindAll(scratch / "Missing", list);
    info.FindAll(scratch.File("file.txt"), list); // a file, not a folder
    // A folder that is empty or missing and a path to a file are all treated as nothing to list,
    // without an error.
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list[0], "kept");
}

// Works on the real system.ini: the old entry is read before each test and put back afterwards, so
// the tests below may overwrite it freely.
class ScreensaverTest : public ::testing::Test {
protected:
    std::string Ini() { return WindowsFolder() + "\\system.ini"; }
    std::string Written() {
        char buffer[MAX_PATH + 1] = {};
        ::GetPrivateProfileStringA("boot", "SCRNSAVE.EXE", "<none>", buffer, sizeof buffer, Ini().c_str());
        return buffer;
    }
    void SetUp() override { FOld = Written(); }
    void TearDown() override {
        ::WritePrivateProfileStringA("boot", "SCRNSAVE.EXE", FOld == "<none>" ? nullptr : FOld.c_str(), Ini().c_str());
    }
    std::string FOld;
};

TEST_F(ScreensaverTest, WritesTheShortFormIntoSystemIni) {
    TScratchFolder scratch;
    // Spaces and more than eight characters before the extension, so the name needs a separate
    // short form.
    const std::string saver = scratch.File("A Long Saver Name.scr");
    char shortPath[MAX_PATH + 1] = {};
    ASSERT_NE(::GetShortPathNameA(saver.c_str(), shortPath, sizeof shortPath), 0u);
    // If both forms were equal, the test could not tell whether the path had been shortened.
    ASSERT_STRNE(shortPath, saver.c_str()) << "the system gave no short form to compare with";

    Check(TSystemInfo().SetDefaultScreensaver(saver));
    EXPECT_EQ(Written(), shortPath);
}

TEST_F(ScreensaverTest, MissingFileWritesAnEmptyValue) {
    TScratchFolder scratch;
    Check(TSystemInfo().SetDefaultScreensaver(scratch / "Not There.scr"));
    EXPECT_EQ(Written(), "");
}

TEST_F(ScreensaverTest, UnwritableSystemIniIsReported) {
    // A folder in the place of the file: no profile write can succeed there, whoever runs the test.
    const std::string ini = Ini();
    const std::string aside = ini + ".aside";
    // Moved aside and not deleted, because the same file must be back before TearDown writes the
    // old entry into it.
    ASSERT_TRUE(::MoveFileA(ini.c_str(), aside.c_str()));
    ASSERT_TRUE(::CreateDirectoryA(ini.c_str(), nullptr));
    // The message is kept and compared only after the real file is back, so a wrong text cannot
    // end the test with a folder in its place.
    std::string message;
    try {
        Check(TSystemInfo().SetDefaultScreensaver("C:\\windows\\notepad.exe"));
    } catch (const Exception& e) {
        message = e.Message();
    }
    ::RemoveDirectoryA(ini.c_str());
    ASSERT_TRUE(::MoveFileA(aside.c_str(), ini.c_str()));
    EXPECT_EQ(message, "Unable to write to " + ini);
}

namespace {
// Deletes a key with everything below it (RegDeleteTree is not on every Windows the programs run on).
void DeleteKeyTree(HKEY root, const std::string& path) {
    {
        // The enclosing block closes this handle before the key itself is deleted at the end.
        tessary::TRegKey key;
        // WRITE_DAC is needed to replace the access list below. A key that cannot be opened, a
        // missing one included, ends the call quietly.
        if (::RegOpenKeyExA(root, path.c_str(), 0, KEY_READ | WRITE_DAC, key.Receive()) != ERROR_SUCCESS) {
            return;
        }
        // An empty access list, which lets everyone do everything: a key that refused writing can go.
        SECURITY_DESCRIPTOR open;
        // TRUE with a null pointer means that a list is present but null, which grants everyone
        // full access. A list with no entries in it would grant nobody anything.
        if (::InitializeSecurityDescriptor(&open, SECURITY_DESCRIPTOR_REVISION) &&
            ::SetSecurityDescriptorDacl(&open, TRUE, nullptr, FALSE)) {
            ::RegSetKeySecurity(key.Get(), DACL_SECURITY_INFORMATION, &open);
        }
        char name[256];
        for (;;) {
            // Set anew on each round, because the call replaces it with the length of the name it
            // found.
            DWORD size = sizeof name;
            // Index 0 each time: the child just deleted is gone, so the next one has moved up.
            // Counting upwards would skip every second child.
            if (::RegEnumKeyExA(key.Get(), 0, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) {
                break;
            }
            const std::string child = path + "\\" + name;
            DeleteKeyTree(root, child);
            tessary::TRegKey check;
            if (::RegOpenKeyExA(root, child.c_str(), 0, KEY_READ, check.Receive()) == ERROR_SUCCESS) {
                break; // could not be deleted; stop rather than loop
            }
        }
    }
    ::RegDeleteKeyA(root, path.c_str());
}

// Opens and does not create, so asking leaves the registry as it was.
bool KeyExists(HKEY root, const std::string& path) {
    tessary::TRegKey key;
    return ::RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, key.Receive()) == ERROR_SUCCESS;
}

// The process's HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE redirected to two empty keys of a scratch key, so that a
// test can shape (or leave out) the keys that the look-ups read without touching the real ones.
class TRedirectedRoots {
public:
    // The scratch keys are made before the first override because Create works below
    // HKEY_CURRENT_USER, which afterwards leads into the scratch key itself. The tick count in the
    // name keeps runs apart.
    TRedirectedRoots() : FScratch("Software\\Tessary test roots " + std::to_string(::GetTickCount())) {
        FUser = Create(FScratch + "\\User");
        FMachine = Create(FScratch + "\\Machine");
        FOverridden = ::RegOverridePredefKey(HKEY_CURRENT_USER, FUser.Get()) == ERROR_SUCCESS &&
                      ::RegOverridePredefKey(HKEY_LOCAL_MACHINE, FMachine.Get()) == ERROR_SUCCESS;
    }
    // The order matters. FScratch is a path below the real HKEY_CURRENT_USER, so the roots must be
    // restored before DeleteKeyTree can find it, and the handles are closed before their keys are
    // deleted.
    ~TRedirectedRoots() {
        Restore();
        FUser.Close();
        FMachine.Close();
        DeleteKeyTree(HKEY_CURRENT_USER, FScratch);
    }
    // A copy would restore the roots and delete the scratch keys a second time, while the first
    // object still relies on them.
    TRedirectedRoots(const TRedirectedRoots&) = delete;
    TRedirectedRoots& operator=(const TRedirectedRoots&) = delete;

    bool Overridden() const { return FOverridden; }
    // A null key brings back the system's own root. Calling this twice does no harm, so a test may
    // restore early and the destructor still repeats it.
    void Restore() {
        ::RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
        ::RegOverridePredefKey(HKEY_LOCAL_MACHINE, nullptr);
    }
    // Paths under the real HKEY_CURRENT_USER of what the redirected roots hold.
    std::string User(const std::string& path) const { return FScratch + "\\User\\" + path; }
    std::string Machine(const std::string& path) const { return FScratch + "\\Machine\\" + path; }

private:
    static tessary::TRegKey Create(const std::string& path) {
        tessary::TRegKey key;
        ::RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.Receive(),
                          nullptr);
        return key;
    }
    std::string FScratch;
    tessary::TRegKey FUser, FMachine;
    // True only when both roots were redirected. Tests must assert it first, or they would work on
    // the real keys.
    bool FOverridden = false;
};
} // namespace

// A look-up reads; it must not leave keys behind that were not there.
TEST(SystemInfoWin32, LookUpsNeverCreateAMissingKey) {
    TRedirectedRoots roots;
    ASSERT_TRUE(roots.Overridden()) << "RegOverridePredefKey failed: " << ::GetLastError();
    TSystemInfo info;
    // One kind from the user table (4), one that does not need these keys (17), and the first and
    // last of the machine table (21 and 26).
    for (int kind : {4, 17, 21, 26}) {
        // Compares two truth values: the text must be empty for the registry kinds and not empty
        // for 17, which shows that the look-up itself still works.
        EXPECT_EQ(Check(info.GetSystemPath(static_cast<TSystemFolder>(kind))) == "", kind != 17) << "kind " << kind;
    }
    // User and Machine give paths below the real HKEY_CURRENT_USER, so the redirection must end
    // before the checks.
    roots.Restore();
    // The first part of the path is enough: creating any deeper key would have created "Software"
    // too.
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, roots.User("Software"))) << "the user's key was created";
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, roots.Machine("SOFTWARE"))) << "the machine's key was created";
}

// A standard user may read the machine's key but not change it; the look-up must still find its values.
TEST(SystemInfoWin32, MachineKeyThatRefusesWritingIsRead) {
    TRedirectedRoots roots;
    ASSERT_TRUE(roots.Overridden());
    {
        tessary::TRegKey key;
        // HKEY_LOCAL_MACHINE is redirected, so this makes the key inside the scratch key and needs
        // no administrator rights.
        ASSERT_EQ(::RegCreateKeyExA(HKEY_LOCAL_MACHINE, MachineKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                    key.Receive(), nullptr),
                  ERROR_SUCCESS);
        const char walls[] = "E:\\Walls";
        ASSERT_EQ(
            ::RegSetValueExA(key.Get(), "WallPaperDir", 0, REG_SZ, reinterpret_cast<const BYTE*>(walls), sizeof walls),
            ERROR_SUCCESS);
        // Everyone may read, nobody may set a value or make a subkey.
        SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
        PSID everyone = nullptr;
        ASSERT_TRUE(::AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone));
        std::vector<BYTE> aclBytes(512);
        auto* acl = reinterpret_cast<PACL>(aclBytes.data());
        ASSERT_TRUE(::InitializeAcl(acl, static_cast<DWORD>(aclBytes.size()), ACL_REVISION));
        // The refusal goes in before the permission because entries are examined in order, and a
        // right already granted is not taken back by a later one.
        ASSERT_TRUE(::AddAccessDeniedAce(acl, ACL_REVISION, KEY_SET_VALUE | KEY_CREATE_SUB_KEY, everyone));
        // WRITE_DAC and DELETE stay allowed so that DeleteKeyTree can open up the key and remove
        // it afterwards.
        ASSERT_TRUE(::AddAccessAllowedAce(acl, ACL_REVISION, KEY_READ | WRITE_DAC | DELETE, everyone));
        SECURITY_DESCRIPTOR sd;
        ASSERT_TRUE(::InitializeSecurityDescriptor(&sd, SECURITY_DESCRIPTOR_REVISION));
        ASSERT_TRUE(::SetSecurityDescriptorDacl(&sd, TRUE, acl, FALSE));
        const LONG set = ::RegSetKeySecurity(key.Get(), DACL_SECURITY_INFORMATION, &sd);
        ::FreeSid(everyone);
        // Checked after the SID is freed, so that a failure here does not skip the release. The
        // list holds its own copy of the SID.
        ASSERT_EQ(set, ERROR_SUCCESS);
    }
    tessary::TRegKey full;
    // Rights are checked when a key is opened, so the list is tried with a new handle.
    // KEY_ALL_ACCESS includes setting values, which the list refuses.
    const LONG fullAccess = ::RegOpenKeyExA(HKEY_LOCAL_MACHINE, MachineKey, 0, KEY_ALL_ACCESS, full.Receive());
    if (fullAccess == ERROR_SUCCESS) {
        GTEST_SKIP() << "this system does not enforce the key's access list, so the refusal cannot be shown here";
    }
    EXPECT_EQ(fullAccess, ERROR_ACCESS_DENIED);
    // With full access just shown to be denied, the value can be found only if the look-up asks
    // for no more than reading.
    EXPECT_EQ(Check(TSystemInfo().GetSystemPath(TSystemFolder::Wallpapers)), "E:\\Walls\\");
}
