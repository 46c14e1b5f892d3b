// Making a wallpaper installer: the installer program, the project, the movie and, for a Flash video, the two
// player files, packed into one executable. Shared by the maker's Generate button and the command-line builder.
#pragma once

#include "core/InstallerPackage.h"
#include "core/Failure.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tessary {

enum class TProjectPage { Info, Flash, Output };

struct TInputProblem {
    TProjectPage Page;
    std::string Message;
};

// The checks in front of every generation, in order; the first that fails is returned.
std::optional<TInputProblem> CheckGenerateInputs(const std::string& outputFile, const std::string& flashFile,
                                                 const std::string& title);

class IGenerateHost {
public:
    virtual ~IGenerateHost() = default;
    // One progress line, shown at once.
    virtual void Log(const std::string& line) = 0;
    // Writes the current project, as a project file, to path.
    virtual void SaveProject(const std::string& path) = 0;
    // How far the work is: bytes of the inputs read so far, out of all of them. Called on the generating thread.
    virtual void Progress(std::int64_t done, std::int64_t total) {
        (void)done;
        (void)total;
    }
    // Polled between blocks of work; true ends the generation with EAborted, and no output is left behind.
    virtual bool StopRequested() { return false; }
};

struct TGenerateFiles {
    std::string Stub;       // the installer program, stored as entry 0
    std::string DataFolder; // folder of FLVPlayer.swf and swfobject.js, with its trailing delimiter
    std::string FlashFile;  // the movie as the project names it (shown in the log)
    std::string MovieFile;  // where to read the movie; normally FlashFile itself
    std::string OutputFile;
    // The folder of the live wallpaper's files and their list (LiveManifestFile), with its trailing delimiter; empty:
    // the installer carries no live wallpaper.
    std::string LiveFolder;
    int Threads = 0; // threads that compress; 0 is one per core. The installer's bytes do not depend on it.
};

// Where the generation reads an entry of the installer from (the program, the movie, a player file); empty for the
// entries it writes itself.
std::string InputFile(const TGenerateFiles& files, TInstallerEntry entry);

// The live folder below dataFolder (with its trailing delimiter) when it holds the list of the live files; empty when
// there is none (a dist/ assembled without the live host).
std::string FindLiveFolder(const std::string& dataFolder);

// The paths that the list of the live files in liveFolder names: an Open failure when it cannot be read, a Read
// failure ("Stream read error") when it is damaged.
TResult<std::vector<std::string>> ReadLiveFileList(const std::string& liveFolder);

// Builds the package straight into a temporary file beside OutputFile, which replaces OutputFile only when complete.
// On failure or a stop (EAborted) OutputFile is as it was, no temporary file remains and the exception goes to the
// caller.
void GenerateInstaller(const TGenerateFiles& files, IGenerateHost& host);

// The files of a generation, checked before any of them is opened: each input that exists must be a regular file
// (a device or a pipe would block or never end), the movie and the installer program not empty, the movie a movie
// of the kind its name says (MovieContentProblem), and the output
// none of the inputs however it is spelt (links, "./", letter case), so that writing it cannot destroy one.
// projectFile is the project file the generation was started from, when there is one. A missing input is left
// to the generation, which names it with the system's reason.
std::optional<TInputProblem> CheckGenerateFiles(const TGenerateFiles& files, const std::string& projectFile = {});

} // namespace tessary
