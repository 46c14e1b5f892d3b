// What install, uninstall and silent mode share, below all three: the machine's services they act on (created once
// per run by the program's entry, stand-ins in tests), the folder that holds the wallpapers, the exit codes and the
// end of a log.
#pragma once

#include <string>

namespace tessary {

class IActiveDesktopFactory;
class IUninstallSystem;
class ILiveSystem;
class TStringList;

struct TSetupMachine {
    IActiveDesktopFactory& ActiveDesktop;
    IUninstallSystem& Registration;
    ILiveSystem* Live = nullptr; // none where there is no live wallpaper to look after
};

// The folder in the documents folder that holds one folder per wallpaper.
inline constexpr const char* WallpaperBaseFolder = "Zizid Averovozos";

// Exit codes of the silent install and of the uninstall.
inline constexpr int ExitInstalled = 0;
inline constexpr int ExitFailed = 1;
// Files installed (or removed), but the wallpaper could not be set (or put back).
inline constexpr int ExitWallpaperNotSet = 2;

// Ends a silent run: the exit code as the log's last line, the log written to logFile when one is named (a log that
// cannot be written is passed over: the exit code still tells the outcome). Returns exitCode.
int FinishSilentLog(TStringList& log, const std::string& logFile, int exitCode);

} // namespace tessary
