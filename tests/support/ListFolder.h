// The names in a folder, sorted; an unreadable or missing folder gives none.
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace tessary::test {

inline std::vector<std::string> ListFolder(const std::string& path) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(path, ec)) {
        names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace tessary::test
