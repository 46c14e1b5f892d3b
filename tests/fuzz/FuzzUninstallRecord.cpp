// Any text as Uninstall.ini: a record that is accepted names only what the uninstaller may remove (bare names in the
// wallpaper's folder, the player's own files in the base folder), its key is its title's, and it writes back to the
// same record.
#include "core/Exceptions.h"
#include "core/InstallerPackage.h"
#include "core/SysUtils.h"
#include "installer/Uninstall.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

using namespace tessary;

namespace {
bool SameRecord(const TUninstallRecord& a, const TUninstallRecord& b) {
    return a.Key == b.Key && a.Title == b.Title && a.Page == b.Page && a.Files == b.Files &&
           a.PreviousWallpaper == b.PreviousWallpaper && a.LiveFiles == b.LiveFiles;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const TResult<TUninstallRecord> parsed =
        ParseUninstallRecord(std::string(reinterpret_cast<const char*>(data), size));
    if (!parsed) {
        return 0;
    }
    const TUninstallRecord& record = parsed.Value();
    if (!IsPlainFileName(record.Title) || record.Key != "Tessary-" + record.Title) {
        __builtin_trap();
    }
    for (const auto& name : record.Files) {
        if (!IsPlainFileName(name)) {
            __builtin_trap();
        }
    }
    const std::string player = std::string(LivePlayerFolder) + "/";
    for (const auto& path : record.LiveFiles) {
        if (path != LiveHostFileName && !(path.starts_with(player) && IsLiveFilePath(path))) {
            __builtin_trap();
        }
        if (path.find_first_of(":\\") != std::string::npos || path.find("/../") != std::string::npos ||
            path.ends_with("/..") || path.find("/./") != std::string::npos) {
            __builtin_trap();
        }
    }
    const TResult<TUninstallRecord> again = ParseUninstallRecord(UninstallRecordText(record));
    if (!again || !SameRecord(again.Value(), record)) {
        __builtin_trap();
    }
    return 0;
}
