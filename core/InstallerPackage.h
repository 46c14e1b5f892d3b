// The layout of a generated installer: a package whose entries are the installer program, the project file, the
// movie and, for a movie kind that needs them, the player movie and its script; then, when the live wallpaper is
// packed, a list of the live files and the files themselves. Named here once, for the writer (the maker and
// tessary-build) and the readers (the installer, tessary-build); the bytes of the package itself are PackageFormat.h's.
#pragma once

#include "core/CompileUnit.h"
#include "core/DecompileUnit.h"
#include "core/MovieKind.h"
#include "core/PackageFormat.h"
#include "core/Interrupt.h"

#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tessary {

enum class TInstallerEntry : std::int32_t {
    Program = 0, // the installer program itself, stored plain: the package is an executable
    Project = 1, // the project file
    Movie = 2,   // the movie, of one of MovieKinds
    Player = 3,  // FLVPlayer.swf, for a movie kind that needs the player files
    Script = 4,  // swfobject.js, the same; empty for a movie without them that has live files behind it
    // The live wallpaper (Windows 10 and later): the relative paths of the files that follow, one a line, the host
    // TessaryLive.exe first. Entries from LiveFirstFile on are those files in that order. Installers made before,
    // or with tessary-build --no-live, end at entry 4 or before; readers that know nothing of it ignore these.
    LiveManifest = 5,
    LiveFirstFile = 6,
    // A new kind of entry cannot take a number below the live files without breaking every installer made so far:
    // it goes after them, at LiveFileEntryIndex(count of live files), where installers made before simply end, and
    // gets a row below whose Need says it may be missing.
};

constexpr std::int32_t EntryIndex(TInstallerEntry entry) {
    return static_cast<std::int32_t>(entry);
}

// When an installer must carry an entry.
enum class TEntryNeed : std::uint8_t {
    Always,      // every installer
    PlayerFiles, // when the movie kind needs the player files; else absent, or empty when live files follow
    Optional,    // an installer may end before it
};

struct TInstallerEntryLayout {
    TInstallerEntry Entry;
    const char* What; // as messages name it
    TEntryEncoding Encoding;
    TEntryNeed Need;
    // Its name in the wallpaper's folder, and for the player files their name beside the maker too; null: not
    // installed there (the movie's is its kind's InstalledName).
    const char* InstalledName;
};

// The entries up to the live files, in their order.
inline constexpr TInstallerEntryLayout InstallerLayout[] = {
    {TInstallerEntry::Program, "installer program", TEntryEncoding::Stored, TEntryNeed::Always, nullptr},
    {TInstallerEntry::Project, "project file", TEntryEncoding::Zlib, TEntryNeed::Always, nullptr},
    {TInstallerEntry::Movie, "movie", TEntryEncoding::Zlib, TEntryNeed::Always, nullptr},
    {TInstallerEntry::Player, "player file", TEntryEncoding::Zlib, TEntryNeed::PlayerFiles, "FLVPlayer.swf"},
    {TInstallerEntry::Script, "player file", TEntryEncoding::Zlib, TEntryNeed::PlayerFiles, "swfobject.js"},
    {TInstallerEntry::LiveManifest, "list of live files", TEntryEncoding::Zlib, TEntryNeed::Optional, nullptr},
};
static_assert(std::size(InstallerLayout) == EntryIndex(TInstallerEntry::LiveFirstFile));
static_assert(InstallerLayout[EntryIndex(TInstallerEntry::Script)].Entry == TInstallerEntry::Script &&
              InstallerLayout[EntryIndex(TInstallerEntry::LiveManifest)].Entry == TInstallerEntry::LiveManifest);
// The live files, LiveFirstFile on.
inline constexpr TEntryEncoding LiveFileEncoding = TEntryEncoding::Zlib;

constexpr const TInstallerEntryLayout& LayoutOf(TInstallerEntry entry) {
    return InstallerLayout[EntryIndex(entry)];
}
// How the entry at index is kept; the one place readers and writers of an installer ask.
constexpr TEntryEncoding InstallerEntryEncoding(std::int32_t index) {
    return index < EntryIndex(TInstallerEntry::LiveFirstFile)
               ? InstallerLayout[index].Encoding
               : LiveFileEncoding;
}
// Whether an installer of a movie of this kind carries the entry with bytes in it.
constexpr bool CarriesEntry(const TInstallerEntryLayout& row, const TMovieKind& kind) {
    return row.Need == TEntryNeed::Always || (row.Need == TEntryNeed::PlayerFiles && kind.NeedsPlayerFiles);
}
// The name an entry of a movie of this kind is installed under in the wallpaper's folder; empty for the entries that
// are not installed there.
std::string InstalledFileName(TInstallerEntry entry, const TMovieKind& kind);
// The player files beside the maker, under the names they are installed with.
inline constexpr const char* PlayerDataFile = LayoutOf(TInstallerEntry::Player).InstalledName;
inline constexpr const char* ScriptDataFile = LayoutOf(TInstallerEntry::Script).InstalledName;

// The live host, the first file of every live manifest.
inline constexpr const char* LiveHostFileName = "TessaryLive.exe";
// The folder beside the maker that holds the live files, and the manifest in it that lists them.
inline constexpr const char* LiveDataFolder = "live";
inline constexpr const char* LiveManifestFile = "files.txt";
// The folder beside the host that holds the player's other files (the host's page loads them from there).
inline constexpr const char* LivePlayerFolder = "ruffle";

// The manifest's text: the paths, each with "/" between its folders, one a line ending in "\n".
std::string LiveManifestText(const std::vector<std::string>& paths);
// A path the live files may have: the host, or a relative path of plain names (none absolute, a drive, "\\", "." or
// "..", nor a name Windows would not keep as it is) inside the player folder. Nothing else: the base folder also holds
// the wallpapers' folders and whatever the user put there.
bool IsLiveFilePath(std::string_view path);
// The paths of a manifest's text. Refuses ("Stream read error") a damaged list: an empty one, an empty line, a path
// IsLiveFilePath refuses, one that does not begin with the host, or a path listed twice.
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

// Writes the entry at index of an installer to destination, read as the layout keeps it, its claims checked.
TStatus CopyInstallerEntry(TDecompileStream& installer, std::int32_t index, TStream& destination,
                           const TEntryProgress& progress = {});
// Writes one entry of an installer to path, whole or not at all, read as above. An installer that lacks the entry
// is damaged: "Stream read error". progress follows the bytes written.
TStatus ExtractInstallerEntry(TDecompileStream& installer, std::int32_t index, const std::string& path,
                              const TEntryProgress& progress = {});
inline TStatus ExtractInstallerEntry(TDecompileStream& installer, TInstallerEntry entry, const std::string& path,
                                     const TEntryProgress& progress = {}) {
    return ExtractInstallerEntry(installer, EntryIndex(entry), path, progress);
}

// The entries the layout and the movie's kind require present, and the list of live files sound and naming no more
// files than there are: what makes a package an installer that can be installed, entries unread.
TStatus CheckInstallerEntries(TDecompileStream& installer, const TMovieKind& kind);
// The whole installer checked as the install reads it, before anything is written, so that damage anywhere refuses
// it whole: CheckInstallerEntries, and every entry read to its end with its sizes and checksum checked (inflated into
// nothing). "Stream read error" or "Error" as the readers fail. progress follows the bytes the entries give.
TStatus VerifyInstaller(TDecompileStream& installer, const TMovieKind& kind, const TEntryProgress& progress = {});

// Writes an installer to a file: the entries in their order, compressed from their files as they are added, the
// file replaced whole on Commit and left as it was when the writer is dropped before or the run is interrupted.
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
    TRemoveOnInterrupt FOnInterrupt; // the partial file beside the output, should the run be cut short
    std::unique_ptr<TCompileStream> FPackage;
};

} // namespace tessary
