// Reading an installer. Writing lives in InstallerPackageWrite.cpp, so that the installer links no compressor.
#include "core/InstallerPackage.h"

#include "core/SysUtils.h"

#include <algorithm>

namespace tessary {

std::string InstalledFileName(TInstallerEntry entry, const TMovieKind& kind) {
    // The movie's name depends on its kind, so its row in the layout holds null. Null becomes an
    // empty string here, since a std::string must not be made from a null pointer.
    const char* name = entry == TInstallerEntry::Movie ? kind.InstalledName : LayoutOf(entry).InstalledName;
    return name ? name : std::string();
}

std::string LiveManifestText(const std::vector<std::string>& paths) {
    std::string text;
    for (const auto& path : paths) {
        // The last path gets its "\n" too; ParseLiveManifest refuses a text that does not end in
        // one.
        text += path + "\n";
    }
    return text;
}

namespace {
// One folder or file name of a manifest path: a name Windows keeps exactly as written, so that the file lands where
// the manifest says and nowhere else.
bool IsPlainPathPart(std::string_view part) {
    // The comparison with the trimmed text refuses a name with blanks at either end, such as "a.js
    // ".
    return IsPlainFileName(part) && Trim(part) == part;
}
} // namespace

bool IsLiveFilePath(std::string_view path) {
    if (path == LiveHostFileName) {
        return true;
    }
    const std::size_t folder = std::string_view(LivePlayerFolder).size();
    // The length is tested first, so that path[folder] exists and at least one character follows
    // the "/". For "ruffle/x" folder is 6 and the size 8, just enough.
    if (path.size() <= folder + 1 || path.substr(0, folder) != LivePlayerFolder || path[folder] != '/') {
        return false;
    }
    // Every part between "/" must be a plain name: this refuses "", ".", "..", "\\" and "C:".
    for (std::size_t at = folder + 1; at <= path.size();) {
        const std::size_t slash = std::min(path.find('/', at), path.size());
        if (!IsPlainPathPart(path.substr(at, slash - at))) {
            return false;
        }
        at = slash + 1;
    }
    return true;
}

TResult<std::vector<std::string>> ParseLiveManifest(std::string_view text) {
    std::vector<std::string> paths;
    if (text.empty() || text.back() != '\n') {
        return ReadFailure();
    }
    // Only the final line end goes. What remains is split with an inclusive bound, so a text of
    // just "\n" still gives one empty line and is refused; a successful result therefore holds at
    // least one path.
    text.remove_suffix(1);
    for (std::size_t from = 0; from <= text.size();) {
        const std::size_t end = std::min(text.find('\n', from), text.size());
        const std::string_view path = text.substr(from, end - from);
        from = end + 1;
        // The host first and only there.
        if (!IsLiveFilePath(path) || paths.empty() != (path == LiveHostFileName)) {
            return ReadFailure();
        }
        // A few names: a linear search keeps the installer free of a tree's code.
        for (const auto& earlier : paths) {
            // Compared without regard to case, as Windows file names are: "ruffle/A.js" and
            // "ruffle/a.js" would land on the same file.
            if (SameText(earlier, path)) {
                return ReadFailure();
            }
        }
        paths.emplace_back(path);
    }
    return paths;
}

TResult<std::vector<std::string>> ReadLiveManifest(TDecompileStream& installer) {
    const std::int32_t manifest = EntryIndex(TInstallerEntry::LiveManifest);
    if (installer.Count() <= manifest) {
        return std::vector<std::string>{};
    }
    // A list of a few file names; a claim of more is damage, not something to allocate for.
    if (installer.Size(manifest) > 65536) {
        return ReadFailure();
    }
    TMemoryStream text;
    TESSARY_TRY(CopyInstallerEntry(installer, manifest, text));
    const auto& bytes = text.Bytes();
    auto paths = ParseLiveManifest(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    TESSARY_TRY(paths);
    // Asking for the last file is enough, since entries are numbered without gaps: three paths
    // need entry 8. The subtraction cannot wrap, because a parsed list is never empty.
    TESSARY_TRY(installer.RequireEntry(LiveFileEntryIndex(paths.Value().size() - 1)));
    return paths;
}

std::vector<std::string> LiveManifestFolders(const std::vector<std::string>& paths) {
    std::vector<std::string> folders;
    for (const auto& path : paths) {
        // Cuts the path at each "/" from the left, so parents come first: "ruffle/a/b.js" gives
        // "ruffle", then "ruffle/a". The host has no "/" and adds nothing.
        for (std::size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', slash + 1)) {
            if (std::find(folders.begin(), folders.end(), path.substr(0, slash)) == folders.end()) {
                folders.push_back(path.substr(0, slash));
            }
        }
    }
    return folders;
}

std::string LiveFilePath(const std::string& folder, const std::string& manifestPath) {
    std::string path = folder + manifestPath;
    // Starts behind folder, which is kept exactly as the caller gave it.
    for (std::size_t i = folder.size(); i < path.size(); ++i) {
        if (path[i] == '/') {
            path[i] = PathDelim;
        }
    }
    return path;
}

TStatus CopyInstallerEntry(TDecompileStream& installer, std::int32_t index, TStream& destination,
                           const TEntryProgress& progress) {
    // Whether to inflate follows from the index alone, through the same function the writer asks.
    return installer.CopyEntryTo(index, InstallerEntryEncoding(index) != TEntryEncoding::Stored, destination, progress);
}

TStatus ExtractInstallerEntry(TDecompileStream& installer, std::int32_t index, const std::string& path,
                              const TEntryProgress& progress) {
    // The entry is required before the save is begun, so a missing one is reported as damage.
    TESSARY_TRY(installer.RequireEntry(index));
    return installer.SaveEntryToFile(index, InstallerEntryEncoding(index) != TEntryEncoding::Stored, path, progress);
}

TStatus CheckInstallerEntries(TDecompileStream& installer, const TMovieKind& kind) {
    for (const TInstallerEntryLayout& row : InstallerLayout) {
        // Rows that may be absent or empty for this kind are passed over; the manifest is left to
        // ReadLiveManifest, which accepts a package that ends before it.
        if (CarriesEntry(row, kind)) {
            TESSARY_TRY(installer.RequireEntry(EntryIndex(row.Entry)));
        }
    }
    TESSARY_TRY(ReadLiveManifest(installer));
    return {};
}

TStatus VerifyInstaller(TDecompileStream& installer, const TMovieKind& kind, const TEntryProgress& progress) {
    TESSARY_TRY(CheckInstallerEntries(installer, kind));
    std::int64_t total = 0;
    // The total is summed up front so that progress has a fixed end: with sizes 10 and 20, halfway
    // through the second entry reports 20 of 30.
    for (std::int32_t i = 0; i < installer.Count(); ++i) {
        total += installer.Size(i);
    }
    std::int64_t before = 0;
    // Goes by the package's own count, not the layout, so the live files and whatever follows them
    // are read too.
    for (std::int32_t i = 0; i < installer.Count(); ++i) {
        TCountingStream nowhere;
        TESSARY_TRY(CopyInstallerEntry(installer, i, nowhere, [&](std::int64_t done, std::int64_t) {
            if (progress) {
                progress(before + done, total);
            }
        }));
        before += installer.Size(i);
    }
    return {};
}

} // namespace tessary
