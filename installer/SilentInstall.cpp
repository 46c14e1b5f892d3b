/*
 * Runs an install without any window, and takes a Windows command line apart into the options that
 * choose such a run. The text passes through three steps: the program name is skipped, the rest is
 * split at blanks outside quotes, and the pieces are sorted into a TCommandLine. The install
 * itself uses the common install sequence and answers its callbacks with log lines. A failure
 * travels back as a TStatus to RunSilentInstall, which turns it into a log line and an exit code,
 * so the log is finished on success and failure alike.
 */
#include "installer/SilentInstall.h"

#include "core/DecompileUnit.h"
#include "core/ProjectUnit.h"
#include "core/Streams.h"
#include "core/StringList.h"
#include "core/SysUtils.h"
#include "core/SystemInfoUnit.h"
#include "installer/InstallSequence.h"
#include "installer/StartUp.h"
#include "installer/Uninstall.h"

#include <exception>

namespace tessary {

namespace {
// Multi-line messages go into the log as one line each.
std::string OneLine(const std::string& text) {
    // Blank lines are dropped and the others joined by one space: "Disk full.\r\n\r\nTry again."
    // becomes "Disk full. Try again."
    TStringList lines;
    lines.SetText(text);
    std::string joined;
    for (const auto& line : lines.Lines) {
        const std::string part = Trim(line);
        if (part.empty()) {
            continue;
        }
        if (!joined.empty()) {
            joined += ' ';
        }
        joined += part;
    }
    return joined;
}

// Keeps references to the log and the machine, so both must outlive it.
class TSilentServices : public IInstallServices {
public:
    TSilentServices(TStringList& log, const TSetupMachine& machine) : FLog(log), FMachine(machine) {}
    void SetProgress(int position) override { FLog.Add("Progress: " + std::to_string(position) + "%"); }
    void Pause(int) override {}
    void Warning(const std::string& message) override {
        FLog.Add("Warning: " + OneLine(message));
        // A warning does not stop the install; SilentSteps reads this flag afterwards to choose
        // the exit code.
        WallpaperWarned = true;
    }
    const TSetupMachine& Machine() override { return FMachine; }
    void LiveResult(const TLiveOutcome& outcome) override { FLog.Add("Live wallpaper: " + LiveOutcomeText(outcome)); }
    bool WallpaperWarned = false;

private:
    TStringList& FLog;
    const TSetupMachine& FMachine;
};

} // namespace

const char* SkipProgramName(const char* commandLine) {
    // The cast keeps bytes above 127 from being negative, and so blank, where char is signed. The
    // ending zero counts as blank too, so both loops test for it first.
    auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    bool quoted = false;
    // A quote only switches the state: in "C:\My Files\a.exe" /S the blank inside the quotes is
    // passed over and the one after them ends the name, which leaves /S.
    for (; *commandLine && (quoted || !blank(*commandLine)); ++commandLine) {
        if (*commandLine == '"') {
            quoted = !quoted;
        }
    }
    while (*commandLine && blank(*commandLine)) {
        ++commandLine;
    }
    return commandLine;
}

std::vector<std::string> SplitArguments(std::string_view commandLine) {
    std::vector<std::string> arguments;
    std::string current;
    // inArgument is kept apart from current because a pair of quotes with nothing between them is
    // an argument too, an empty one. Quotes may also stand inside an argument: /LOG="C:\a b.txt"
    // gives /LOG=C:\a b.txt.
    bool inArgument = false, quoted = false;
    for (char c : commandLine) {
        if (c == '"') {
            quoted = !quoted;
            inArgument = true;
        } else if (!quoted && (c == ' ' || c == '\t')) {
            if (inArgument) {
                arguments.push_back(current);
            }
            current.clear();
            inArgument = false;
        } else {
            current += c;
            inArgument = true;
        }
    }
    // The last argument has no blank after it to end it; one with an unclosed quote ends here as
    // well.
    if (inArgument) {
        arguments.push_back(current);
    }
    return arguments;
}

TCommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
    TCommandLine result;
    for (const auto& argument : arguments) {
        // Tested before the switches, so that a path after the cleanup handle is never taken for
        // one.
        if (!result.CleanupHandle.empty()) {
            result.CleanupPaths.push_back(argument);
        } else if (argument.size() > 9 && SameText(std::string_view(argument).substr(0, 9), "/CLEANUP=")) {
            // The prefix has 9 characters. With nothing behind it the argument is ignored, since
            // an empty handle would mean that no cleanup was asked for.
            result.CleanupHandle = argument.substr(9);
        } else if (SameText(argument, UninstallSwitch)) {
            result.Uninstall = true;
        } else if (SameText(argument, "/S")) {
            result.Silent = true;
        } else if (argument.size() > 5 && SameText(std::string_view(argument).substr(0, 5), "/LOG=")) {
            result.LogFile = argument.substr(5);
        }
    }
    return result;
}

namespace {
// The install of the package at exePath, with its lines for the log, up to its first failure.
TStatus SilentSteps(const std::string& exePath, TSystemInfo& systemInfo, const TSetupMachine& machine, TStringList& log,
                    int& exitCode) {
    const std::string tempFolder = systemInfo.GetTempDirectory();
    TProject project(NewTemporaryPath(tempFolder));
    TDecompileStream package;
    TESSARY_TRY(LoadOwnPackage(exePath, tempFolder, package, project));
    log.Add("Wallpaper: " + project.FileTitle);
    TSilentServices services(log, machine);
    const TResult<std::string> documents = systemInfo.GetSystemPath(TSystemFolder::Documents);
    TESSARY_TRY(documents);
    const TResult<TInstallResult> result = RunInstallSequence(project, package, documents.Value(), services);
    TESSARY_TRY(result);
    log.Add("Folder: " + result.Value().Folder);
    log.Add("Page: " + result.Value().PagePath);
    // The files are in place by now, so this is no failure. Without a warning exitCode keeps the
    // caller's value.
    if (services.WallpaperWarned) {
        exitCode = ExitWallpaperNotSet;
    }
    return {};
}
} // namespace

int RunSilentInstall(const std::string& exePath, const std::string& logFile, TSystemInfo& systemInfo,
                     const TSetupMachine& machine) {
    TStringList log;
    int exitCode = ExitInstalled;
    log.Add("Installer: " + exePath);
    if (const TStatus done = SilentSteps(exePath, systemInfo, machine, log, exitCode); !done) {
        log.Add("Error: " + OneLine(done.Message()));
        // Replaces whatever SilentSteps left in exitCode.
        exitCode = ExitFailed;
    }
    return FinishSilentLog(log, logFile, exitCode);
}

} // namespace tessary
