#include "installer/LiveWallpaper.h"

#include "core/DecompileUnit.h"
#include "core/FileSystem.h"
#include "core/InstallerPackage.h"
#include "core/Streams.h"
#include "core/SysUtils.h"

#include <algorithm>
#include <cstring>

namespace tessary {

namespace {
// Takes an entry's bytes as they are inflated and compares them with a file's, without keeping either.
class TSameAsFile : public TStream {
public:
    explicit TSameAsFile(const std::string& path) : FFile(path, TFileStream::Mode::OpenReadShared) {}
    std::int64_t Read(void*, std::int64_t) override { return 0; }
    std::int64_t Write(const void* buffer, std::int64_t count) override {
        const std::int64_t taken = count;
        while (FSame && count > 0) {
            char chunk[16384];
            const std::int64_t n = std::min<std::int64_t>(count, sizeof chunk);
            if (FFile.Read(chunk, n) != n || std::memcmp(chunk, buffer, static_cast<std::size_t>(n)) != 0) {
                FSame = false;
            }
            buffer = static_cast<const char*>(buffer) + n;
            count -= n;
        }
        return taken;
    }
    std::int64_t Seek(std::int64_t, TSeekOrigin) override { return 0; }
    bool Same() { return FSame && FFile.Read(&FLast, 1) == 0; }
    bool Opened() const { return static_cast<bool>(FFile.Status()); }

private:
    TFileStream FFile;
    bool FSame = true;
    char FLast = 0;
};

bool SameContent(TDecompileStream& package, std::int32_t entry, const std::string& path) {
    if (!IsRegularFile(path) || FileStatus(path).Size != package.Size(entry)) {
        return false;
    }
    TSameAsFile compare(path);
    return compare.Opened() && CopyInstallerEntry(package, entry, compare) && compare.Same();
}

bool SamePage(const std::string& a, const std::string& b) {
    return SameText(a, b);
}

void Without(std::vector<std::string>& pages, const std::string& page) {
    pages.erase(std::remove_if(pages.begin(), pages.end(), [&](const std::string& p) { return SamePage(p, page); }),
                pages.end());
}

// A page that is there in a wallpaper folder of base (which ends with a delimiter): base, a folder name, a file
// name. The Live key is the user's to change; a value that names anything else is no wallpaper of ours and is never
// followed.
bool IsWallpaperPage(std::string_view base, const std::string& page) {
    std::string_view rest = page;
    if (rest.size() <= base.size() || !SameText(rest.substr(0, base.size()), base)) {
        return false;
    }
    rest.remove_prefix(base.size());
    const std::size_t cut = rest.find_first_of("\\/");
    return cut != std::string_view::npos && IsPlainFileName(rest.substr(0, cut)) &&
           IsPlainFileName(rest.substr(cut + 1)) && FileExists(page);
}

std::string Quoted(const std::string& path) {
    return "\"" + path + "\"";
}
} // namespace

std::string LiveOutcomeText(const TLiveOutcome& outcome) {
    if (outcome.Plays()) {
        return LivePlayingMessage;
    }
    return outcome.Reason +
           (outcome.DesktopColourSet ? " Your desktop shows the wallpaper's background colour instead." : "");
}

std::string LiveNotShownMessage(const std::string& reason) {
    return "The moving wallpaper cannot be shown, because " + reason + ".";
}

namespace {
// What a failing live step made is taken back: the files it created and the folders it made for them, so that no
// empty tree stays behind. Files it replaced stay replaced: the player they belong to was not whole before either.
class TLiveUndo {
public:
    ~TLiveUndo() {
        if (FKeep) {
            return;
        }
        for (auto it = FFiles.rbegin(); it != FFiles.rend(); ++it) {
            RemoveFile(*it);
        }
        for (auto it = FFolders.rbegin(); it != FFolders.rend(); ++it) {
            RemoveEmptyDir(*it);
        }
    }
    std::vector<std::string> FFiles;
    std::vector<std::string> FFolders;
    bool FKeep = false;
};

// The files that differ written, and page made the one shown.
TStatus WriteLiveFiles(TDecompileStream& package, const std::vector<std::string>& manifest, const std::string& base,
                       const std::string& page, ILiveSystem& live) {
    TLiveUndo undo;
    for (const auto& folder : LiveManifestFolders(manifest)) {
        const std::string path = LiveFilePath(base, folder);
        if (!DirectoryExists(path)) {
            if (!CreateDir(path)) {
                return CreateFailure(path, LastSystemErrorMessage());
            }
            undo.FFolders.push_back(path);
        }
    }
    for (std::size_t i = 0; i < manifest.size(); ++i) {
        const std::string path = LiveFilePath(base, manifest[i]);
        const std::int32_t entry = LiveFileEntryIndex(i);
        if (SameContent(package, entry, path)) {
            continue;
        }
        // A running host holds its file: it is asked to end before its file is replaced.
        if (i == 0 && FileExists(path)) {
            live.RunAndWait(path, LiveQuitSwitch);
        }
        if (!FileExists(path)) {
            undo.FFiles.push_back(path);
        }
        TESSARY_TRY(ExtractInstallerEntry(package, entry, path));
    }
    undo.FKeep = true;
    std::vector<std::string> history = live.ReadHistory();
    const std::optional<std::string> shown = live.ReadPage();
    if (shown && !SamePage(*shown, page)) {
        Without(history, *shown);
        history.push_back(*shown);
    }
    Without(history, page);
    return live.WritePages(page, history);
}
} // namespace

TLiveOutcome InstallLiveWallpaper(TDecompileStream& package, const std::vector<std::string>& manifest,
                                  const std::string& base, const std::string& page, ILiveSystem& live) {
    TLiveOutcome outcome;
    const std::string host = base + LiveHostFileName;
    if (const TStatus written = WriteLiveFiles(package, manifest, base, page, live); !written) {
        outcome.Kind = TLiveOutcome::TKind::Failed;
        outcome.Reason = LiveNotShownMessage("Setup could not install its player: " + written.Message());
        return outcome;
    }

    const int check = live.RunAndWait(host, LiveCheckSwitch);
    if (check == LiveExitOk) {
        // By now the wallpaper is installed and kept: a Run value that cannot be written leaves the player unstarted
        // (it would not come back at the next logon), with the reason, and the install stands.
        if (const TStatus run = live.WriteRunValue(Quoted(host)); !run) {
            outcome.Kind = TLiveOutcome::TKind::Failed;
            outcome.Reason =
                LiveNotShownMessage("Setup could not make its player start with Windows: " + run.Message());
            return outcome;
        }
        if (live.Start(host)) {
            outcome.Kind = TLiveOutcome::TKind::Playing;
            return outcome;
        }
    }
    if (check == LiveExitNoRuntime) {
        outcome.Kind = TLiveOutcome::TKind::NoWebView2;
        outcome.Reason = LiveNotShownMessage(LiveNoWebView2Reason);
    } else if (check == LiveExitNoDesktop) {
        outcome.Kind = TLiveOutcome::TKind::NoDesktop;
        outcome.Reason = LiveNotShownMessage(LiveNoDesktopReason);
    } else {
        outcome.Kind = TLiveOutcome::TKind::Failed;
        outcome.Reason = LiveNotShownMessage("its player could not be started");
    }
    return outcome;
}

void SetDesktopColourKeepingTheOld(ILiveSystem& live, std::uint32_t colour) {
    if (!live.ReadKeptColour()) {
        live.WriteKeptColour(live.CurrentDesktopColour());
    }
    live.SetDesktopColour(colour);
}

TStatus UninstallLiveWallpaper(const std::vector<std::string>& manifest, const std::string& base,
                               const std::string& page, ILiveSystem& live, std::vector<std::string>& log) {
    const std::string host = base + LiveHostFileName;
    std::vector<std::string> history = live.ReadHistory();
    Without(history, page);
    std::optional<std::string> shown = live.ReadPage();
    if (shown && (SamePage(*shown, page) || !IsWallpaperPage(base, *shown))) {
        shown.reset();
    }
    // The newest wallpaper still there takes the place of the one removed.
    while (!shown && !history.empty()) {
        if (IsWallpaperPage(base, history.back())) {
            shown = history.back();
        }
        history.pop_back();
    }
    if (shown) {
        Without(history, *shown);
        TESSARY_TRY(live.WritePages(*shown, history));
        if (FileExists(host)) {
            live.Start(host); // a running host re-reads the page; otherwise it starts with it
        }
        log.push_back("Live wallpaper: " + *shown);
        return {};
    }
    if (FileExists(host)) {
        live.RunAndWait(host, LiveQuitSwitch);
    }
    live.RemoveRunValue();
    if (const std::optional<std::uint32_t> kept = live.ReadKeptColour()) {
        live.SetDesktopColour(*kept);
        log.push_back("Desktop colour restored");
    }
    live.RemoveLiveKey();
    for (auto it = manifest.rbegin(); it != manifest.rend(); ++it) {
        RemoveFile(LiveFilePath(base, *it));
    }
    const std::vector<std::string> folders = LiveManifestFolders(manifest);
    for (auto it = folders.rbegin(); it != folders.rend(); ++it) {
        RemoveEmptyDir(LiveFilePath(base, *it));
    }
    log.push_back("Live wallpaper removed");
    return {};
}

} // namespace tessary
