// The layout of a generated installer: a package whose entries are the installer program, the project file, the
// movie and, for a Flash video, the player movie and its script; then, when the live wallpaper is packed, a list of
// the live files and the files themselves. Named here once, for the writer (the maker and tessary-build) and the
// readers (the installer, tessary-build).
#pragma once

#include "core/CompileUnit.h"
#include "core/DecompileUnit.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tessary {

enum class TInstallerEntry : std::int32_t {
    Program = 0, // the installer program itself, stored plain: the package is an executable
    Project = 1, // the project file
    Movie = 2,   // the .swf or .flv
    Player = 3,  // FLVPlayer.swf, a Flash video only
    Script = 4,  // swfobject.js, a Flash video only; empty for a Flash movie that has live files behind it
    // The live wallpaper (Windows 10 and later): the relative paths of the files that follow, one a line, the host
    // TessaryLive.exe first. Entries from LiveFirstFile on are those files in that order. Installers made before,
    // or with tessary-build --no-live, end at entry 4 or before; readers that know nothing of it ignore these.
    LiveManifest = 5,
    LiveFirstFile = 6,
};

constexpr std::int32_t EntryIndex(TInstallerEntry entry) {
    return static_cast<std::int32_t>(entry);
}

// Every entry after the program is stored compressed.
constexpr bool IsCompressedEntry(TInstallerEntry entry) {
    return entry != TInstallerEntry::Program;
}

// The name an entry is installed under in the wallpaper's folder ("Wallpaper.swf", "Wallpaper.flv",
// "FLVPlayer.swf", "swfobject.js"); empty for the program and the project, which are not installed.
std::string InstalledFileName(TInstallerEntry entry, bool video);
// The data files beside the maker that become the player entries.
inline constexpr const char* PlayerDataFile = "FLVPlayer.swf";
inline constexpr const char* ScriptDataFile = "swfobject.js";

// The live host, the first file of every live manifest.
inline constexpr const char* LiveHostFileName = "TessaryLive.exe";
// The folder beside the maker that holds the live files, and the manifest in it that lists them.
inline constexpr const char* LiveDataFolder = "live";
inline constexpr const char* LiveManifestFile = "files.txt";

// The manifest's text: the paths, each with "/" between its folders, one a line ending in "\n".
std::string LiveManifestText(const std::vector<std::string>& paths);
// The paths of a manifest's text. Refuses ("Stream read error") a damaged list: an empty one, one that does not begin
// with the host, an empty line, a path that is not relative and plain (absolute, a drive, "\\", "." or "..", a
// name Windows would not keep as it is), or a path listed twice.
TResult<std::vector<std::string>> ParseLiveManifest(std::string_view text);
// The live files a package carries, checked as above: none when it ends before the manifest. A manifest that names
// more files than the package holds is damaged.
TResult<std::vector<std::string>> ReadLiveManifest(TDecompileStream& installer);
// The package entry of the index-th path of the manifest.
constexpr std::int32_t LiveFileEntryIndex(std::size_t index) {
    return EntryIndex(TInstallerEntry::LiveFirstFile) + static_cast<std::int32_t>(index);
}
// The folders below the live files' folder that the paths need ("ruffle"), each parent before its children.
std::vector<std::string> LiveManifestFolders(const std::vector<std::string>& paths);
// A manifest path as a path below folder (which ends with a delimiter), with the system's delimiter.
std::string LiveFilePath(const std::string& folder, const std::string& manifestPath);

// Writes one entry of an installer to path, whole or not at all, inflating it with its claims checked. An installer
// that lacks the entry is damaged: "Stream read error". progress follows the bytes written.
TStatus ExtractInstallerEntry(TDecompileStream& installer, TInstallerEntry entry, const std::string& path,
                              const TEntryProgress& progress = {});

// Writes an installer to a file: the entries in their order, compressed from their files as they are added, the
// file replaced whole on Commit and left as it was when the writer is dropped before.
class TInstallerWriter {
public:
    TInstallerWriter(const std::string& outputFile, TCompressOptions options);
    ~TInstallerWriter();
    TInstallerWriter(const TInstallerWriter&) = delete;
    TInstallerWriter& operator=(const TInstallerWriter&) = delete;

    // Adds the next entry from the file at path; entries come in their order, from the program on.
    void Add(TInstallerEntry entry, const std::string& path);
    // An empty entry in the place of one a Flash movie does not use, so that the live entries keep their indexes.
    void AddEmpty(TInstallerEntry entry);
    // After the entries of the movie (and the empty ones up to entry 4): the manifest of the paths and the files,
    // read from below folder (which ends with a delimiter).
    void AddLiveFiles(const std::vector<std::string>& paths, const std::string& folder);
    void Commit();

private:
    std::unique_ptr<TReplacingFile> FFile;
    std::unique_ptr<TCompileStream> FPackage;
};

} // namespace tessary
