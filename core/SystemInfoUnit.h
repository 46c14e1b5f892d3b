// Where the folders of the current user and of the machine are.
#pragma once

#include "core/StringList.h"

#include <cstdint>
#include <functional>
#include <string>

namespace tessary {

// The folders GetSystemPath finds. The numbers are the kinds as callers have always given them, one byte each.
enum class TSystemFolder : std::uint8_t {
    // The user's shell folders.
    Desktop = 0,
    StartMenu = 1,
    Programs = 2,
    Startup = 3,
    Documents = 4, // "Personal"
    AppData = 5,
    Fonts = 6,
    SendTo = 7,
    Recent = 8,
    Favorites = 9,
    Cache = 10,
    Cookies = 11,
    History = 12,
    NetHood = 13,
    PrintHood = 14,
    Templates = 15,
    LocalAppData = 16,
    // The system's.
    Windows = 17,
    System = 18,
    Temp = 19,
    SystemDrive = 20, // the system folder's drive, as C:
    // The machine's settings.
    ProgramFiles = 21,
    CommonFiles = 22,
    Config = 23,
    Devices = 24,
    Media = 25,
    Wallpapers = 26,
};

class TSystemInfo {
public:
    // The user's temporary folder, ending with the path delimiter.
    std::string GetTempDirectory();
    // The folder of a kind, ending with a delimiter, or empty (so is any number past the last kind).
    TResult<std::string> GetSystemPath(TSystemFolder kind);
    std::string GetWindowsPath();
    // The shell's special folder with CSIDL number folder; owner is the window handle given to the shell.
    std::string GetCacheDirectory(std::int32_t folder, std::uintptr_t owner);
    // Appends every file below folder (given without a trailing delimiter), depth first, upper-cased a-z.
    void FindAll(const std::string& folder, TStringList& list);
    TStatus SetDefaultScreensaver(const std::string& path);

    // Lets a long FindAll keep the window responsive; the application sets it.
    static inline std::function<void()> ProcessMessages;
};

} // namespace tessary
