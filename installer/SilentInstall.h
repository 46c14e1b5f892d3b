// The silent mode for automation: installer.exe /S [/LOG=file]. The same install as the wizard's, without windows,
// boxes or pauses, the licence taken as accepted; the exit code tells the outcome and the log tells why.
#pragma once

#include "core/StringList.h"

#include "installer/SetupBase.h"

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

// Reads the package from exePath and installs it into the documents folder. The log file, when named, is written
// (replaced) at the end, with the progress and, on failure, the error's message. Exit codes: installer/SetupBase.h.
int RunSilentInstall(const std::string& exePath, const std::string& logFile, TSystemInfo& systemInfo,
                     const TSetupMachine& machine);

} // namespace tessary
