// Taking a wallpaper off the computer again. The install leaves the installer program itself in the wallpaper
// folder as Uninstall.exe, a record of what it wrote and of the wallpaper it replaced (Uninstall.ini), and a
// per-user entry in the system's list of installed programs. "Uninstall.exe /UNINSTALL [/S] [/LOG=file]" removes
// the written files, the entry and the emptied folders, and puts the earlier wallpaper back.
#pragma once

#include "core/Failure.h"
#include "installer/SetupBase.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tessary {

inline constexpr const char* UninstallerFileName = "Uninstall.exe";
inline constexpr const char* UninstallRecordFileName = "Uninstall.ini";
inline constexpr const char* UninstallSwitch = "/UNINSTALL";
// Below HKEY_CURRENT_USER: one key per installed wallpaper.
inline constexpr const char* UninstallRegistryPath = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

struct TRegistryValue {
    std::string Name;
    std::string Text;         // a string value, unless IsNumber
    std::uint32_t Number = 0; // a DWORD value
    bool IsNumber = false;
    bool operator==(const TRegistryValue&) const = default;
};

// What the uninstall needs of the machine beyond files; tests put recording stand-ins in.
class IUninstallSystem {
public:
    virtual ~IUninstallSystem() = default;
    // Creates or replaces the key below UninstallRegistryPath so that it holds exactly these values; a refusal is a
    // System failure with the system's text.
    virtual TStatus WriteRegistration(const std::string& key, const std::vector<TRegistryValue>& values) = 0;
    // False when the key could not be removed (a key that is not there counts as removed).
    virtual bool RemoveRegistration(const std::string& key) = 0;
    // Once this process has ended: deletes the program file (it cannot go while it runs), then each folder in the
    // order given, where it is empty. Returns at once.
    virtual void RemoveAfterExit(const std::string& program, const std::vector<std::string>& folders) = 0;
};

// The registry key of a wallpaper: one per title, as the title names the folder.
std::string UninstallKey(const std::string& title);

// What Uninstall.ini holds. File names are bare names in the wallpaper folder.
struct TUninstallRecord {
    std::string Key;
    std::string Title;
    std::u16string Page; // the page the install made the wallpaper
    std::vector<std::string> Files;
    std::optional<std::u16string> PreviousWallpaper; // absent: not known
    // The live files this install put into the base folder (paths as the package's manifest lists them); empty
    // when it set up no live wallpaper. Records written before have none.
    std::vector<std::string> LiveFiles;
};
std::string UninstallRecordText(const TUninstallRecord& record);
// Fails with "Damaged uninstall record" when the text is no record. Names that are no bare file names and live paths
// that are not the player's own (IsLiveFilePath) are dropped; the key is always UninstallKey of the title.
TResult<TUninstallRecord> ParseUninstallRecord(const std::string& text);
// The record in the file at path: a read failure, or the parse's result.
TResult<TUninstallRecord> ReadUninstallRecord(const std::string& path);

// The values of the registration for a wallpaper folder holding sizeInBytes bytes.
std::vector<TRegistryValue> UninstallRegistration(const std::string& title, const std::string& folder,
                                                  std::uint64_t sizeInBytes);

// The windows of an uninstall started by hand; the silent one has none.
class IUninstallUI {
public:
    virtual ~IUninstallUI() = default;
    virtual bool Confirm(const std::string& question) = 0;
    virtual void Tell(const std::string& message, bool error) = 0;
};

// True for the program left in a wallpaper folder: named Uninstall.exe with its record beside it. Started without
// switches (a double click) it uninstalls rather than try to install from a package it does not carry.
bool IsUninstaller(const std::string& exePath);

// Uninstalls the wallpaper whose folder holds the program exePath. ui null: silent, no questions. The log file,
// when named, is written at the end. Exit codes as the silent install's (installer/SetupBase.h): done, failed or
// refused, removed but the earlier wallpaper could not be put back.
int RunUninstall(const std::string& exePath, IUninstallUI* ui, const std::string& logFile,
                 const TSetupMachine& machine);

// The Windows registry and processes; only in the Windows build.
std::unique_ptr<IUninstallSystem> NewUninstallSystem();
// The helper process that RemoveAfterExit starts: "/CLEANUP=<handle> program folder...". Returns its exit code.
int RunCleanup(const std::string& processHandle, const std::vector<std::string>& paths);

} // namespace tessary
