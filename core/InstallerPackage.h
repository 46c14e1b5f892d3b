// The layout of a generated installer: a package whose entries are the installer program, the project file, the
// movie and, for a Flash video, the player movie and its script. Named here once, for the writer (the maker and
// tessary-build) and the readers (the installer, tessary-build).
#pragma once

#include "core/CompileUnit.h"
#include "core/DecompileUnit.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace tessary {

enum class TInstallerEntry : std::int32_t {
    Program = 0, // the installer program itself, stored plain: the package is an executable
    Project = 1, // the project file
    Movie = 2,   // the .swf or .flv
    Player = 3,  // FLVPlayer.swf, a Flash video only
    Script = 4,  // swfobject.js, a Flash video only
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

// Writes one entry of an installer to path, whole or not at all, inflating it with its claims checked. An installer
// that lacks the entry is damaged: "Stream read error". progress follows the bytes written.
void ExtractInstallerEntry(TDecompileStream& installer, TInstallerEntry entry, const std::string& path,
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
    void Commit();

private:
    std::unique_ptr<TReplacingFile> FFile;
    std::unique_ptr<TCompileStream> FPackage;
};

} // namespace tessary
