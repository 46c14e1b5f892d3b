#include "maker/generation/InstallerBuilder.h"

#include "core/Exceptions.h"
#include "core/FileSystem.h"
#include "core/InstallerPackage.h"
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

std::string FindLiveFolder(const std::string& dataFolder) {
    const std::string folder = dataFolder + LiveDataFolder + PathDelim;
    return FileExists(folder + LiveManifestFile) ? folder : std::string();
}

void GenerateInstaller(const TGenerateFiles& files, IGenerateHost& host) {
    // Callers show these problems on their own terms first; this is the last guard before any file is touched.
    if (auto problem = CheckGenerateFiles(files)) {
        throw Exception(problem->Message);
    }
    const bool video = IsFlashVideo(files.FlashFile);
    const std::string player = files.DataFolder + PlayerDataFile;
    const std::string script = files.DataFolder + ScriptDataFile;
    std::int64_t total = InputSize(files.Stub) + InputSize(files.MovieFile);
    if (video) {
        total += InputSize(player) + InputSize(script);
    }
    std::vector<std::string> live;
    if (!files.LiveFolder.empty()) {
        const std::vector<std::uint8_t> list = Check(ReadWholeFile(files.LiveFolder + LiveManifestFile));
        try {
            live = Check(ParseLiveManifest(std::string_view(reinterpret_cast<const char*>(list.data()), list.size())));
        } catch (const EReadError&) {
            throw Exception("The list of the live wallpaper's files, " + files.LiveFolder + LiveManifestFile +
                            ", is damaged.");
        }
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
    host.Log("Preparing...");
    // The installer is written as it is built, so an output that cannot be created fails here, before the work.
    TInstallerWriter installer(files.OutputFile, options);
    installer.Add(TInstallerEntry::Program, files.Stub);

    host.Log("Collecting project settings...");
    host.SaveProject(projectFile);
    total += InputSize(projectFile);
    installer.Add(TInstallerEntry::Project, projectFile);

    host.Log("loading and compressing " + files.FlashFile + "...");
    installer.Add(TInstallerEntry::Movie, files.MovieFile);
    if (video) {
        installer.Add(TInstallerEntry::Player, player);
        installer.Add(TInstallerEntry::Script, script);
    }
    if (!live.empty()) {
        host.Log("Adding the live wallpaper...");
        if (!video) {
            installer.AddEmpty(TInstallerEntry::Player);
            installer.AddEmpty(TInstallerEntry::Script);
        }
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
