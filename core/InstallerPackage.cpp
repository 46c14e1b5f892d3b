// Reading an installer. Writing lives in InstallerPackageWrite.cpp, so that the installer links no compressor.
#include "core/InstallerPackage.h"

namespace tessary {

std::string InstalledFileName(TInstallerEntry entry, bool video) {
    switch (entry) {
    case TInstallerEntry::Movie:
        return video ? "Wallpaper.flv" : "Wallpaper.swf";
    case TInstallerEntry::Player:
        return PlayerDataFile;
    case TInstallerEntry::Script:
        return ScriptDataFile;
    default:
        return std::string();
    }
}

void ExtractInstallerEntry(TDecompileStream& installer, TInstallerEntry entry, const std::string& path,
                           const TEntryProgress& progress) {
    installer.RequireEntry(EntryIndex(entry));
    installer.SaveEntryToFile(EntryIndex(entry), IsCompressedEntry(entry), path, progress);
}

} // namespace tessary
