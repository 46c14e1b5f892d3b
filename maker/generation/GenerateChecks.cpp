#include "maker/generation/InstallerBuilder.h"

#include "core/FileSystem.h"
#include "core/InstallerPackage.h"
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
    std::vector<TInput> inputs = {
        {"movie", files.MovieFile, TProjectPage::Flash, true},
        {"installer program", files.Stub, TProjectPage::Output, true},
    };
    if (IsFlashVideo(files.FlashFile)) {
        inputs.push_back({"player file", files.DataFolder + PlayerDataFile, TProjectPage::Output, false});
        inputs.push_back({"player file", files.DataFolder + ScriptDataFile, TProjectPage::Output, false});
    }
    if (!projectFile.empty()) {
        inputs.push_back({"project file", projectFile, TProjectPage::Output, false});
    }
    return inputs;
}
} // namespace

std::optional<TInputProblem> CheckGenerateFiles(const TGenerateFiles& files, const std::string& projectFile) {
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
