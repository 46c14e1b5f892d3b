#include "maker/generation/InstallerBuilder.h"

#include "core/FileSystem.h"
#include "core/InstallerPackage.h"
#include "core/MovieKind.h"
#include "core/Streams.h"
#include "core/SysUtils.h"

#include <vector>

namespace tessary {

namespace {
struct TInput {
    std::string What; // as the message names it
    std::string Path;
    TProjectPage Page;
    bool MustHaveBytes;
};

std::vector<TInput> InputsOf(const TGenerateFiles& files, const std::string& projectFile) {
    const TMovieKind& kind = MovieKindOf(files.FlashFile);
    std::vector<TInput> inputs;
    // The movie first, then the program: the order in which their problems are told.
    for (TInstallerEntry entry : {TInstallerEntry::Movie, TInstallerEntry::Program, TInstallerEntry::Player,
                                  TInstallerEntry::Script}) {
        const TInstallerEntryLayout& row = LayoutOf(entry);
        if (CarriesEntry(row, kind)) {
            inputs.push_back({row.What, InputFile(files, entry),
                              entry == TInstallerEntry::Movie ? TProjectPage::Flash : TProjectPage::Output,
                              row.Need == TEntryNeed::Always});
        }
    }
    if (!projectFile.empty()) {
        inputs.push_back({LayoutOf(TInstallerEntry::Project).What, projectFile, TProjectPage::Output, false});
    }
    if (!files.LiveFolder.empty()) {
        // The live files are read as the movie is: the list first, then what it names (a damaged list is the
        // generation's to report).
        const std::string list = files.LiveFolder + LiveManifestFile;
        inputs.push_back({"list of the live files", list, TProjectPage::Output, false});
        if (IsRegularFile(list)) {
            if (const auto paths = ReadLiveFileList(files.LiveFolder)) {
                for (const auto& path : paths.Value()) {
                    inputs.push_back({"live file", LiveFilePath(files.LiveFolder, path), TProjectPage::Output, false});
                }
            }
        }
    }
    return inputs;
}
} // namespace

TResult<std::vector<std::string>> ReadLiveFileList(const std::string& liveFolder) {
    const auto text = ReadWholeFile(liveFolder + LiveManifestFile);
    TESSARY_TRY(text);
    const auto& bytes = text.Value();
    return ParseLiveManifest(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::optional<TInputProblem> CheckGenerateFiles(const TGenerateFiles& files, const std::string& projectFile) {
    // Replacing a device or a pipe with a file would take it away from everyone who uses it.
    if (FileStatus(files.OutputFile).Kind == TFileKind::Other) {
        return TInputProblem{TProjectPage::Output,
                             "The output file \"" + files.OutputFile + "\" is not a regular file."};
    }
    const std::vector<TInput> inputs = InputsOf(files, projectFile);
    for (const TInput& input : inputs) {
        const TFileStatus status = FileStatus(input.Path);
        if (status.Kind == TFileKind::Other) {
            return TInputProblem{input.Page, "The " + input.What + " \"" + input.Path + "\" is not a regular file."};
        }
        if (status.Kind == TFileKind::Regular && status.Size == 0 && input.MustHaveBytes) {
            return TInputProblem{input.Page, "The " + input.What + " \"" + input.Path + "\" is empty."};
        }
    }
    // A file that is no movie of the kind its name says would install a wallpaper that shows nothing.
    if (auto problem = MovieContentProblem(files.MovieFile)) {
        return TInputProblem{TProjectPage::Flash, *problem};
    }
    const auto output = FileIdentity(files.OutputFile);
    if (!output) {
        return std::nullopt; // a new file cannot be any of the inputs
    }
    for (const TInput& input : inputs) {
        if (FileIdentity(input.Path) == output) {
            return TInputProblem{TProjectPage::Output, "The output file \"" + files.OutputFile +
                                                           "\" is the same file as the " + input.What + " \"" +
                                                           input.Path + "\"; choose another output file."};
        }
    }
    return std::nullopt;
}

} // namespace tessary
