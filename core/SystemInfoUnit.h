// Where the folders of the current user and of the machine are.
#pragma once

#include "core/StringList.h"

#include <cstdint>
#include <functional>
#include <string>

namespace tessary {

class TSystemInfo {
public:
    // The user's temporary folder, ending with the path delimiter.
    std::string GetTempDirectory();
    // The folder of a kind (0 to 26; 4 is the documents folder), ending with a delimiter, or empty.
    std::string GetSystemPath(std::uint8_t kind);
    std::string GetWindowsPath();
    // The shell's special folder with CSIDL number folder; owner is the window handle given to the shell.
    std::string GetCacheDirectory(std::int32_t folder, std::uintptr_t owner);
    // Appends every file below folder (given without a trailing delimiter), depth first, upper-cased a-z.
    void FindAll(const std::string& folder, TStringList& list);
    void SetDefaultScreensaver(const std::string& path);

    // Lets a long FindAll keep the window responsive; the application sets it.
    static inline std::function<void()> ProcessMessages;
};

} // namespace tessary
