// The live wallpaper's settings and processes through the real registry and CreateProcess.
#include "core/Exceptions.h"
#include "core/HandlesWin32.h"
#include "installer/LiveWallpaper.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

using namespace tessary;

namespace {
// Checks what the live system object stores in the registry and how it reports programs that
// cannot be started. Page and history are written and read back through the same interface, while
// the Run value is read here directly from the current user's key, so that the writer is not its
// own witness. The tests work on the user's real keys and remove what they wrote as they go.
std::string RunValue() {
    HKEY raw = nullptr;
    if (::RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Run", 0, KEY_QUERY_VALUE,
                        &raw) != ERROR_SUCCESS) {
        return "(no key)";
    }
    TRegKey key(raw);
    char buffer[1024];
    DWORD size = sizeof buffer, type = 0;
    if (::RegQueryValueExA(key.Get(), LiveRunValueName, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) !=
        ERROR_SUCCESS) {
        return "(none)";
    }
    return type == REG_SZ ? std::string(buffer) : "(not a string)";
}
} // namespace

// Starts by removing the key, so that values left by an earlier run cannot decide the result.
TEST(LiveSystem, PageAndHistoryRoundTripAndGoWithTheKey) {
    auto live = NewLiveSystem();
    live->RemoveLiveKey();
    EXPECT_FALSE(live->ReadPage().has_value());
    EXPECT_TRUE(live->ReadHistory().empty());
    const std::vector<std::string> history{"C:\\Users\\u\\Documents\\Zizid Averovozos\\Sea\\Sea.htm",
                                           "C:\\W\\Caf\xe9\\Caf\xe9.htm"};
    Check(live->WritePages("C:\\W\\Sky\\Sky.htm", history));
    EXPECT_EQ(live->ReadPage(), std::optional<std::string>("C:\\W\\Sky\\Sky.htm"));
    EXPECT_EQ(live->ReadHistory(), history);
    // An empty history must clear the two entries written before, not leave them beside the new
    // page.
    Check(live->WritePages("C:\\W\\Sun\\Sun.htm", {}));
    EXPECT_EQ(live->ReadPage(), std::optional<std::string>("C:\\W\\Sun\\Sun.htm"));
    EXPECT_TRUE(live->ReadHistory().empty());
    live->RemoveLiveKey();
    EXPECT_FALSE(live->ReadPage().has_value());
}

TEST(LiveSystem, RunValueIsWrittenQuotedAndRemoved) {
    auto live = NewLiveSystem();
    // The quotes are part of the stored text.
    Check(live->WriteRunValue("\"C:\\W\\TessaryLive.exe\""));
    EXPECT_EQ(RunValue(), "\"C:\\W\\TessaryLive.exe\"");
    live->RemoveRunValue();
    EXPECT_EQ(RunValue(), "(none)");
    live->RemoveRunValue(); // not there: nothing to do
}

TEST(LiveSystem, AProgramThatCannotRunGivesMinusOne) {
    auto live = NewLiveSystem();
    // -1 sets a program that could not be run apart from one that ran and returned 0.
    EXPECT_EQ(live->RunAndWait("C:\\no such folder\\TessaryLive.exe", "--check"), -1);
    EXPECT_FALSE(live->Start("C:\\no such folder\\TessaryLive.exe"));
}
