#include "installer/InstallSequence.h"

#include "core/ClassIds.h"
#include "core/DecompileUnit.h"
#include "core/FileSystem.h"
#include "core/InstallerPackage.h"
#include "core/MovieKind.h"
#include "core/PackageEnd.h"
#include "core/ProjectUnit.h"
#include "core/Streams.h"
#include "core/SysUtils.h"
#include "installer/ActiveDesktop.h"
#include "installer/AnsiText.h"
#include "installer/Uninstall.h"
#include "installer/WallpaperPage.h"

#include <algorithm>
#include <optional>

namespace tessary {

namespace {
// Writes one entry to path. While it is written the bar moves from its position before the step towards the one
// after it in proportion to the bytes written; the step's own positions are set by the caller.
TStatus SaveEntry(TDecompileStream& package, TInstallerEntry entry, const std::string& path, IInstallServices& services,
                  int from, int to) {
    int shown = from;
    return ExtractInstallerEntry(package, entry, path, [&](std::int64_t done, std::int64_t total) {
        // In floating point: exact for any file size, and on 32-bit Windows no 64-bit division routine is linked.
        const double share = static_cast<double>(to - from) * static_cast<double>(done);
        const int position = from + static_cast<int>(share / static_cast<double>(std::max<std::int64_t>(total, 1)));
        if (position > shown && position < to) {
            shown = position;
            services.SetProgress(position);
        }
    });
}

// What this run changed, so that a failure part way leaves the machine as it found it: files it created removed,
// files it replaced back as they were, folders it created removed when then empty. A file about to be replaced is
// first moved aside under a fresh name; the install's end deletes those copies, a failure moves them back.
class TInstallUndo {
public:
    ~TInstallUndo() {
        if (FKeep) {
            for (const auto& file : FFiles) {
                if (!file.Aside.empty()) {
                    RemoveFile(file.Aside);
                }
            }
            return;
        }
        for (auto it = FFiles.rbegin(); it != FFiles.rend(); ++it) {
            RemoveFile(it->Path);
            if (!it->Aside.empty()) {
                ReplaceFileWith(it->Aside, it->Path);
            }
        }
        for (auto it = FFolders.rbegin(); it != FFolders.rend(); ++it) {
            RemoveEmptyDir(*it);
        }
    }
    void Folder(const std::string& path) {
        // A folder that cannot be made shows up as the creation error of the first file written into it.
        if (!DirectoryExists(path) && CreateDir(path)) {
            FFolders.push_back(path);
        }
    }
    // Before a file is written; a new one is taken back on failure, even when only half of it was written.
    TStatus File(const std::string& path) {
        TFile file{path, ""};
        if (FileExists(path)) {
            file.Aside = NewTemporaryPath(path + ".", ".old");
            if (!ReplaceFileWith(path, file.Aside)) {
                return CreateFailure(path, LastSystemErrorMessage());
            }
        }
        FFiles.push_back(file);
        return {};
    }
    void Keep() { FKeep = true; }

private:
    struct TFile {
        std::string Path;
        std::string Aside; // where the file it replaces waits; empty: it is new
    };
    std::vector<TFile> FFiles;
    std::vector<std::string> FFolders;
    bool FKeep = false;
};

// The record of an earlier install into the same folder, when there is a readable one.
std::optional<TUninstallRecord> EarlierRecord(const std::string& path) {
    if (!FileExists(path)) {
        return std::nullopt;
    }
    TResult<TUninstallRecord> record = ReadUninstallRecord(path);
    if (!record) {
        return std::nullopt;
    }
    return std::move(record).Value();
}
} // namespace

std::string InvalidTitleMessage(const std::string& title) {
    return "The wallpaper title \"" + title + "\" cannot be used as a folder name.\r\n" + InvalidFileNameMessage;
}

TResult<TInstallResult> RunInstallSequence(const TProject& project, TDecompileStream& package,
                                           const std::string& documentsFolder, IInstallServices& services) {
    const std::string& title = project.FileTitle;
    // The title names a folder and a file: anything that could lead out of the base folder is refused up front.
    if (!IsPlainFileName(title)) {
        return GeneralFailure(InvalidTitleMessage(title));
    }
    if (documentsFolder.empty()) {
        return GeneralFailure(NoDocumentsFolderMessage);
    }
    const TMovieKind& kind = MovieKindOf(project);
    // A damaged list of live files is a damaged installer: refused before anything is written.
    ILiveSystem* live = services.Machine().Live;
    const TResult<std::vector<std::string>> manifest =
        live ? ReadLiveManifest(package) : TResult<std::vector<std::string>>(std::vector<std::string>{});
    TESSARY_TRY(manifest);
    const std::vector<std::string>& liveFiles = manifest.Value();

    TInstallResult result;
    TInstallUndo undo;
    std::uint64_t bytes = 0;
    const std::string base = documentsFolder + WallpaperBaseFolder;
    undo.Folder(base);
    result.Folder = base + PathDelim + title;
    undo.Folder(result.Folder);
    const std::string folder = result.Folder + PathDelim;
    const std::optional<TUninstallRecord> earlier = EarlierRecord(folder + UninstallRecordFileName);
    services.SetProgress(10);
    services.Pause(300);

    const auto save = [&](TInstallerEntry entry, int from = 0, int to = 0) -> TStatus {
        const std::string name = InstalledFileName(entry, kind);
        TESSARY_TRY(undo.File(folder + name));
        TESSARY_TRY(SaveEntry(package, entry, folder + name, services, from, to));
        result.Files.push_back(name);
        bytes += static_cast<std::uint64_t>(package.Size(EntryIndex(entry)));
        return {};
    };

    result.PagePath = folder + title + ".htm";
    {
        const TStringList page = BuildWallpaperPage(project, kind);
        const std::string text = page.Text();
        TESSARY_TRY(undo.File(result.PagePath));
        TESSARY_TRY(WriteWholeFile(result.PagePath, text));
        result.Files.push_back(title + ".htm");
        bytes += text.size();
    }
    const std::u16string widePagePath = AnsiToUtf16(result.PagePath);
    services.SetProgress(20);
    services.Pause(1000);

    // The small files the movie needs first, the last before it the first in the folder; then the movie, which
    // takes the bar to 80.
    bool besideMovie = false;
    for (auto row = std::rbegin(InstallerLayout); row != std::rend(InstallerLayout); ++row) {
        if (row->Entry != TInstallerEntry::Movie && row->InstalledName && CarriesEntry(*row, kind)) {
            TESSARY_TRY(save(row->Entry));
            besideMovie = true;
        }
    }
    if (besideMovie) {
        services.SetProgress(50);
        services.Pause(1000);
    }
    TESSARY_TRY(save(TInstallerEntry::Movie, besideMovie ? 50 : 20, 80));
    {
        // Entry 0 is this very program, stored as it is: it serves again as the uninstaller.
        const std::string path = folder + UninstallerFileName;
        TESSARY_TRY(undo.File(path));
        // A signed installer's program names the certificate table that stays behind in the installer.
        TMemoryStream program;
        TESSARY_TRY(CopyInstallerEntry(package, EntryIndex(TInstallerEntry::Program), program));
        TESSARY_TRY(DropStaleCertificateEntry(program));
        TESSARY_TRY(WriteWholeFile(path, program.Bytes().data(), program.Bytes().size()));
        result.Files.push_back(UninstallerFileName);
        bytes += static_cast<std::uint64_t>(package.Size(EntryIndex(TInstallerEntry::Program)));
    }
    services.SetProgress(80);
    services.Pause(1000);

    // The object lives to the end of the install, as its interfaces are released then.
    IActiveDesktopFactory& shell = services.Machine().ActiveDesktop;
    TActiveDesktopCreation desktop = shell.Create();

    TUninstallRecord record;
    record.Key = UninstallKey(title);
    record.Title = title;
    record.Page = widePagePath;
    record.Files = result.Files;
    record.Files.push_back(UninstallRecordFileName);
    record.LiveFiles = liveFiles;
    if (earlier) {
        // Files of the earlier install that this one did not write again are still ours to remove.
        for (const auto& name : earlier->Files) {
            if (std::find(record.Files.begin(), record.Files.end(), name) == record.Files.end()) {
                record.Files.push_back(name);
            }
        }
        record.PreviousWallpaper = earlier->PreviousWallpaper;
    }
    if (desktop.Object) {
        std::u16string current;
        // Installing again over our own page keeps what was there before the first install.
        if (!Failed(desktop.Object->GetWallpaper(current)) && current != widePagePath) {
            record.PreviousWallpaper = current;
        }
    }
    {
        const std::string recordPath = folder + UninstallRecordFileName;
        const std::string text = UninstallRecordText(record);
        TESSARY_TRY(undo.File(recordPath));
        TESSARY_TRY(WriteWholeFile(recordPath, text));
        bytes += text.size();
    }
    TESSARY_TRY(services.Machine().Registration.WriteRegistration(
        record.Key, UninstallRegistration(title, result.Folder, bytes)));
    undo.Keep();

    // Active Desktop first, as always; what went wrong waits until the live wallpaper has had its turn.
    std::string notApplied; // the object could not be created or lacks the interface
    std::string warning;    // SetWallpaper or ApplyChanges failed
    if (Failed(desktop.CreateResult)) {
        notApplied = shell.ErrorText(desktop.CreateResult) + ", ClassID: " + GuidToString(CLSID_ActiveDesktop);
    } else if (!desktop.Object) {
        notApplied = "Interface not supported";
    } else {
        // Both calls are made as always; the first failure is the one the user hears about.
        const THResult setResult = desktop.Object->SetWallpaper(widePagePath, 0);
        const THResult applyResult = desktop.Object->ApplyChanges(AD_APPLY_ALL | AD_APPLY_FORCE);
        const THResult failure = Failed(setResult) ? setResult : applyResult;
        result.WallpaperSet = !Failed(failure);
        if (!result.WallpaperSet) {
            warning = "The wallpaper has been installed, but it could not be set as your desktop wallpaper:\r\n" +
                      shell.ErrorText(failure) +
                      "\r\n\r\nYou may choose it in Desktop Settings of your Windows system.";
        }
    }
    if (!liveFiles.empty()) {
        result.Live = InstallLiveWallpaper(package, liveFiles, base + PathDelim, result.PagePath, *live);
        if (!result.Live.Plays() && !result.WallpaperSet) {
            SetDesktopColourKeepingTheOld(*live, project.BackgroundColor);
            result.Live.DesktopColourSet = true;
        }
        services.LiveResult(result.Live);
    }
    if (!result.Live.Plays()) {
        if (!notApplied.empty()) {
            return TFailure{TFailureKind::WallpaperNotApplied, notApplied};
        }
        if (!warning.empty()) {
            services.Warning(warning);
        }
    }
    services.SetProgress(100);
    services.Pause(50);
    return result;
}

} // namespace tessary
