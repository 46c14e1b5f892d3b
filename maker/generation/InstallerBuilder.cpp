#include "maker/generation/InstallerBuilder.h"

#include "core/Exceptions.h"
#include "core/FileSystem.h"
#include "core/Interrupt.h"
#include "core/InstallerPackage.h"
#include "core/MovieKind.h"
#include "core/Streams.h"
#include "core/SysUtils.h"
#include "core/SystemInfoUnit.h"

#include <algorithm>

namespace tessary {

std::optional<TInputProblem> CheckGenerateInputs(const std::string& outputFile, const std::string& flashFile,
                                                 const std::string& title) {
    if (outputFile.empty()) {
        return TInputProblem{TProjectPage::Output, "Please assign an ouput file name."};
    }
    if (flashFile.empty()) {
        return TInputProblem{TProjectPage::Flash, "Please assign a Flash file to this project."};
    }
    if (Trim(title).empty()) {
        return TInputProblem{TProjectPage::Info, "Please input your wallpaper title."};
    }
    // The title becomes a folder and a file name on the user's machine; the installer would refuse it.
    if (!IsPlainFileName(Trim(title))) {
        return TInputProblem{TProjectPage::Info, InvalidFileNameMessage};
    }
    return std::nullopt;
}

namespace {
// The size of an input, or 0 when it cannot be opened (adding it fails with the reason soon after).
std::int64_t InputSize(const std::string& path) {
    TFileStream file(path, TFileStream::Mode::OpenReadShared);
    return file.Status() ? file.Size() : 0;
}
} // namespace

std::string InputFile(const TGenerateFiles& files, TInstallerEntry entry) {
    switch (entry) {
    case TInstallerEntry::Program:
        return files.Stub;
    case TInstallerEntry::Movie:
        return files.MovieFile;
    default:
        // The player files beside the maker carry the names they are installed with.
        return LayoutOf(entry).InstalledName ? files.DataFolder + LayoutOf(entry).InstalledName : std::string();
    }
}

std::string FindLiveFolder(const std::string& dataFolder) {
    const std::string folder = dataFolder + LiveDataFolder + PathDelim;
    return FileExists(folder + LiveManifestFile) ? folder : std::string();
}

void GenerateInstaller(const TGenerateFiles& files, IGenerateHost& host) {
    // Callers show these problems on their own terms first; this is the last guard before any file is touched.
    if (auto problem = CheckGenerateFiles(files)) {
        throw Exception(problem->Message);
    }
    const TMovieKind& kind = MovieKindOf(files.FlashFile);
    std::int64_t total = 0;
    for (const TInstallerEntryLayout& row : InstallerLayout) {
        if (row.Entry != TInstallerEntry::Project && CarriesEntry(row, kind)) {
            total += InputSize(InputFile(files, row.Entry));
        }
    }
    std::vector<std::string> live;
    if (!files.LiveFolder.empty()) {
        auto listed = ReadLiveFileList(files.LiveFolder);
        if (listed.Kind() == TFailureKind::Read) {
            throw Exception("The list of the live wallpaper's files, " + files.LiveFolder + LiveManifestFile +
                            ", is damaged.");
        }
        live = Check(std::move(listed));
        for (const auto& path : live) {
            total += InputSize(LiveFilePath(files.LiveFolder, path));
        }
    }

    TCompressOptions options;
    options.Threads = files.Threads;
    options.Progress = [&](std::int64_t done) { host.Progress(done, std::max(done, total)); };
    options.StopRequested = [&] { return host.StopRequested(); };
    const std::string projectFile = NewTemporaryPath(TSystemInfo().GetTempDirectory(), ".qvtx");
    TDeleteFileOnExit temporary(projectFile);
    TRemoveOnInterrupt temporaryOnInterrupt(projectFile);
    host.Log("Preparing...");
    // The installer is written as it is built, so an output that cannot be created fails here, before the work.
    TInstallerWriter installer(files.OutputFile, options);
    // The entries in the layout's order, up to the live files: those the movie does not need are left out, or kept
    // empty when the live files follow, so that those keep their numbers.
    for (const TInstallerEntryLayout& row : InstallerLayout) {
        if (row.Entry == TInstallerEntry::LiveManifest) {
            break;
        }
        if (row.Entry == TInstallerEntry::Project) {
            host.Log("Collecting project settings...");
            host.SaveProject(projectFile);
            total += InputSize(projectFile);
            installer.Add(row.Entry, projectFile);
        } else if (CarriesEntry(row, kind)) {
            if (row.Entry == TInstallerEntry::Movie) {
                host.Log("loading and compressing " + files.FlashFile + "...");
            }
            installer.Add(row.Entry, InputFile(files, row.Entry));
        } else if (!live.empty()) {
            installer.AddEmpty(row.Entry);
        }
    }
    if (!live.empty()) {
        host.Log("Adding the live wallpaper...");
        installer.AddLiveFiles(live, files.LiveFolder);
    }

    host.Log("Generating wallpaper installer...");
    if (host.StopRequested()) {
        throw EAborted();
    }
    installer.Commit();
    host.Log("Mission Accomplished.");
}

} // namespace tessary
