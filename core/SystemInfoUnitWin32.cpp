/*
 * Finds the Windows folders through two registry keys and a few system calls, and sets the screen
 * saver in system.ini. GetSystemPath picks the source by the number of the kind, then gives every
 * non-empty answer its closing backslash in one place. A missing key or value, or a failed folder
 * call, ends as an empty path there; only a registry value of the wrong type is reported as a
 * failure.
 */
#include "core/SystemInfoUnit.h"

#include "core/HandlesWin32.h"
#include "core/SysUtils.h"

#include <shlobj.h>
#include <windows.h>

#include <array>
#include <vector>

namespace tessary {

namespace {
const char* const ShellFoldersKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
const char* const MachineSettingsKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";

// Indexed by the number of the kind itself, from Desktop (0) to LocalAppData (16), so an entry may
// only move together with its enumerator.
const std::array<const char*, 17> UserValues = {
    "Desktop",   "Start Menu", "Programs", "Startup", "Personal", "AppData",   "Fonts",     "SendTo",       "Recent",
    "Favorites", "Cache",      "Cookies",  "History", "NetHood",  "PrintHood", "Templates", "Local AppData"};
// Indexed from ProgramFiles: Devices is 24, and 24 - 21 = 3 gives "DevicePath".
const std::array<const char*, 6> MachineValues = {"ProgramFilesDir", "CommonFilesDir", "ConfigPath",
                                                  "DevicePath",      "MediaPath",      "WallPaperDir"};

// Opened for reading values only, so that a standard user can read the machine's key; a missing key is not
// created by reading it. A key that cannot be had reads as empty.
TRegKey OpenKey(HKEY root, const char* path) {
    TRegKey key;
    if (::RegOpenKeyExA(root, path, 0, KEY_QUERY_VALUE, key.Receive()) != ERROR_SUCCESS) {
        key.Detach();
    }
    return key;
}

TResult<std::string> ReadString(const TRegKey& key, const char* name) {
    if (!key) {
        return std::string();
    }
    DWORD type = 0, size = 0;
    // This first call passes no buffer and just asks for the type and the size in bytes.
    if (::RegQueryValueExA(key.Get(), name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) {
        return std::string();
    }
    if (type != REG_SZ && type != REG_EXPAND_SZ) {
        return SystemFailure(std::string("Invalid data type for '") + name + "'");
    }
    // The registry may hold a string without its closing zero; the extra byte makes sure there is
    // one for the std::string below. If the value has grown since the size was asked, the second
    // call fails and the result is empty.
    std::vector<char> buffer(size + 1, '\0');
    if (::RegQueryValueExA(key.Get(), name, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &size) !=
        ERROR_SUCCESS) {
        return std::string();
    }
    return std::string(buffer.data()); // up to the first zero character
}

std::string SystemFolder() {
    char buffer[MAX_PATH + 1] = {};
    UINT n = ::GetSystemDirectoryA(buffer, MAX_PATH + 1);
    // On success n is the length without the closing zero. When the buffer is too small it is the
    // size needed, and on failure 0; both of these give an empty text.
    return std::string(buffer, n <= MAX_PATH ? n : 0);
}
} // namespace

namespace detail {
void ListFolder(const std::string& folder, const std::function<void(const std::string&, bool)>& visit) {
    WIN32_FIND_DATAA data;
    TFindHandle find(::FindFirstFileA((folder + "\\*.*").c_str(), &data));
    if (!find) {
        return;
    }
    // FindFirstFileA has already filled data with the first entry, so it is visited before the
    // next one is fetched.
    do {
        visit(data.cFileName, (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0);
    } while (::FindNextFileA(find.Get(), &data));
}
} // namespace detail

std::string TSystemInfo::GetTempDirectory() {
    char buffer[MAX_PATH + 2] = {};
    DWORD n = ::GetTempPathA(sizeof buffer, buffer);
    // As in SystemFolder, an n that does not fit is a needed size and not a length. The system
    // ends this path with a backslash itself, so none is added.
    return std::string(buffer, n < sizeof buffer ? n : 0);
}

TResult<std::string> TSystemInfo::GetSystemPath(TSystemFolder kind) {
    // The tables are in the order of the kinds' numbers.
    const auto number = static_cast<std::uint8_t>(kind);
    const auto firstMachine = static_cast<std::uint8_t>(TSystemFolder::ProgramFiles);
    std::string result;
    {
        TRegKey user = OpenKey(HKEY_CURRENT_USER, ShellFoldersKey);
        if (kind <= TSystemFolder::LocalAppData) {
            // The condition above keeps number at 16 or less, inside the table.
            TResult<std::string> value = ReadString(user, UserValues[number]);
            TESSARY_TRY(value);
            result = std::move(value).Value();
        } else if (kind == TSystemFolder::Windows) {
            result = GetWindowsPath();
            // GetWindowsPath adds a backslash even when the lookup gave nothing. Taking it off
            // makes that case empty, so that the end of the method does not return a lone "\".
            if (!result.empty()) {
                result.pop_back();
            }
        } else if (kind == TSystemFolder::System) {
            result = SystemFolder();
        } else if (kind == TSystemFolder::Temp) {
            result = GetTempDirectory();
        } else if (kind == TSystemFolder::SystemDrive) {
            // "C:\Windows\System32" gives "C:", which leaves this method as "C:\". An empty folder
            // is fine too, since substr accepts a start equal to the length.
            result = SystemFolder().substr(0, 2);
        }
        TRegKey machine = OpenKey(HKEY_LOCAL_MACHINE, MachineSettingsKey);
        // The upper bound matters: a number past Wallpapers matches no branch and leaves result
        // empty instead of reading beyond the table.
        if (kind >= TSystemFolder::ProgramFiles && kind <= TSystemFolder::Wallpapers) {
            TResult<std::string> value = ReadString(machine, MachineValues[number - firstMachine]);
            TESSARY_TRY(value);
            result = std::move(value).Value();
        }
    }
    if (!result.empty() && result.back() != '\\') {
        result += '\\';
    }
    return result;
}

std::string TSystemInfo::GetWindowsPath() {
    char buffer[MAX_PATH + 1] = {};
    UINT n = ::GetWindowsDirectoryA(buffer, MAX_PATH + 1);
    return std::string(buffer, n <= MAX_PATH ? n : 0) + "\\";
}

std::string TSystemInfo::GetCacheDirectory(std::int32_t folder, std::uintptr_t owner) {
    char buffer[MAX_PATH + 1] = {};
    // FALSE asks the shell not to create a folder that is missing. The path comes back without a
    // closing backslash, unlike that of GetSystemPath.
    if (!::SHGetSpecialFolderPathA(reinterpret_cast<HWND>(owner), buffer, folder, FALSE)) {
        return std::string();
    }
    return buffer;
}

TStatus TSystemInfo::SetDefaultScreensaver(const std::string& path) {
    const std::string iniFile = GetWindowsPath() + "system.ini";
    char shortPath[MAX_PATH + 1] = {};
    // Returns the length of the short form, or the size needed when the buffer is too small, hence
    // the check of n before it is used.
    DWORD n = ::GetShortPathNameA(path.c_str(), shortPath, MAX_PATH + 1);
    std::string shortForm(shortPath, n <= MAX_PATH ? n : 0);
    if (!::WritePrivateProfileStringA("boot", "SCRNSAVE.EXE", shortForm.c_str(), iniFile.c_str())) {
        return SystemFailure("Unable to write to " + iniFile);
    }
    ::WritePrivateProfileStringA(nullptr, nullptr, nullptr, iniFile.c_str()); // flush
    return {};
}

} // namespace tessary
