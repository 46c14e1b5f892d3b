#include "maker/generation/InstallerBuilder.h"

#include "core/CompileUnit.h"
#include "core/Exceptions.h"
#include "core/FileSystem.h"
#include "core/Guid.h"
#include "core/Streams.h"
#include "core/SysUtils.h"
#include "core/SystemInfoUnit.h"

namespace tessary {

std::optional<TInputProblem> CheckGenerateInputs(const std::string& outputFile, const std::string& flashFile,
                                                 const std::string& title) {
    if (outputFile.empty())
        return TInputProblem{TProjectPage::Output, "Please assign an ouput file name."};
    if (flashFile.empty())
        return TInputProblem{TProjectPage::Flash, "Please assign a Flash file to this project."};
    if (Trim(title).empty())
        return TInputProblem{TProjectPage::Info, "Please input your wallpaper title."};
    // The title becomes a folder and a file name on the user's machine; the installer would refuse it.
    if (!IsPlainFileName(Trim(title)))
        return TInputProblem{TProjectPage::Info, InvalidFileNameMessage};
    return std::nullopt;
}

namespace {
void AddFile(TCompileStream& package, const std::string& path, bool compress) {
    TFileStream file(path, TFileStream::Mode::OpenReadShared);
    package.AddStream(file, compress);
}
} // namespace

void GenerateInstaller(const TGenerateFiles& files, IGenerateHost& host) {
    // Callers show these problems on their own terms first; this is the last guard before any file is touched.
    if (auto problem = CheckGenerateFiles(files))
        throw Exception(problem->Message);
    TCompileStream package;
    const std::string projectFile = TSystemInfo().GetTempDirectory() + NewGuidText() + ".qvtx";
    TDeleteFileOnExit temporary(projectFile);

    host.Log("Preparing...");
    AddFile(package, files.Stub, false);

    host.Log("Collecting project settings...");
    host.SaveProject(projectFile);
    AddFile(package, projectFile, true);

    host.Log("loading and compressing " + files.FlashFile + "...");
    AddFile(package, files.MovieFile, true);
    if (IsFlashVideo(files.FlashFile)) {
        AddFile(package, files.DataFolder + "FLVPlayer.swf", true);
        AddFile(package, files.DataFolder + "swfobject.js", true);
    }

    host.Log("Generating wallpaper installer...");
    const TMemoryStream& bytes = package.Compile();
    WriteWholeFile(files.OutputFile, bytes.Bytes().data(), bytes.Bytes().size());
    host.Log("Mission Accomplished.");
}

} // namespace tessary
