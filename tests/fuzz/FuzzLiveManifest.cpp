// Any text as the list of the live files: what is accepted names the host first and then only files inside the
// player folder, each a plain relative path that lands there and nowhere else, none twice; it writes back as it came.
#include "core/Exceptions.h"
#include "core/InstallerPackage.h"
#include "core/SysUtils.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

using namespace tessary;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const TResult<std::vector<std::string>> parsed = ParseLiveManifest(text);
    if (!parsed) {
        if (parsed.Message() != "Stream read error") {
            __builtin_trap();
        }
        return 0;
    }
    const std::vector<std::string>& paths = parsed.Value();
    if (paths.empty() || paths[0] != LiveHostFileName || LiveManifestText(paths) != text) {
        __builtin_trap();
    }
    const std::string player = std::string(LivePlayerFolder) + "/";
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const std::string& path = paths[i];
        if (!IsLiveFilePath(path) || (i > 0 && !path.starts_with(player))) {
            __builtin_trap();
        }
        if (path.find_first_of(std::string_view(":\\\0", 3)) != std::string::npos) {
            __builtin_trap();
        }
        for (std::size_t at = 0; at <= path.size();) {
            const std::size_t slash = std::min(path.find('/', at), path.size());
            const std::string part = path.substr(at, slash - at);
            if (part.empty() || part == "." || part == ".." || !IsPlainFileName(part)) {
                __builtin_trap();
            }
            at = slash + 1;
        }
        for (std::size_t j = 0; j < i; ++j) {
            if (SameText(paths[j], path)) {
                __builtin_trap();
            }
        }
    }
    return 0;
}
