// The silent mode for automation: installer.exe /S [/LOG=file]. The same install as the wizard's, without windows,
// boxes or pauses, the licence taken as accepted; the exit code tells the outcome and the log tells why.
#pragma once

#include "core/StringList.h"

#include "installer/ActiveDesktop.h"
#include "installer/Uninstall.h"

#include <string>
#include <string_view>
#include <vector>

namespace tessary {

class TSystemInfo;

struct TCommandLine {
    bool Silent = false;
    std::string LogFile; // empty: no log
    bool Uninstall = false;
    // The helper process that removes the uninstaller after it has ended: the handle it waits on, then the paths.
    std::string CleanupHandle;
    std::vector<std::string> CleanupPaths;
};

// Exit codes of the silent mode.
inline constexpr int ExitInstalled = 0;
inline constexpr int ExitFailed = 1;
// Files installed, but the page could not be made the Active Desktop wallpaper.
inline constexpr int ExitWallpaperNotSet = 2;

// Where the arguments of a whole Windows command line start, as a program's WinMain is given them: past the program
// name (which ends at the first blank outside double quotes) and the blanks after it. Bytes above 127 (a name in the
// ANSI code page) are part of the name, not blanks.
const char* SkipProgramName(const char* commandLine);
// Splits the arguments of a Windows command line (the program name already removed): blanks separate them, double
// quotes group and are dropped.
std::vector<std::string> SplitArguments(std::string_view commandLine);
// "/S", "/LOG=file" and "/UNINSTALL", in any letter case; "/CLEANUP=handle" takes every later argument as a path.
// Anything else is ignored.
TCommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// Ends a silent run: the exit code as the log's last line, the log written to logFile when one is named (a log that
// cannot be written is passed over: the exit code still tells the outcome). Returns exitCode.
int FinishSilentLog(TStringList& log, const std::string& logFile, int exitCode);

// Reads the package from exePath and installs it into the documents folder. The log file, when named, is written
// (replaced) at the end, with the progress and, on failure, the error's message.
int RunSilentInstall(const std::string& exePath, const std::string& logFile, TSystemInfo& systemInfo,
                     IActiveDesktopFactory& activeDesktop, IUninstallSystem& uninstall);

} // namespace tessary
