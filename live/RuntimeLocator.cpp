/*
 * Turns the folder recorded in the registry into the path of a runtime DLL that exists. Each
 * hive's folder is tried as recorded first, then its sibling version folders from newest to
 * oldest, and the first DLL found ends the search. System access goes through IRuntimeSystem; the
 * rest is string work.
 */
#include "live/RuntimeLocator.h"

#include <algorithm>

namespace tessary::live {

namespace {

// A path made only of delimiters becomes empty, which FindFrom treats as nothing recorded.
std::wstring WithoutTrailingDelimiter(std::wstring_view path) {
    while (!path.empty() && (path.back() == L'\\' || path.back() == L'/')) {
        path.remove_suffix(1);
    }
    return std::wstring(path);
}

std::wstring DllIn(const std::wstring& versionFolder, std::wstring_view arch) {
    return versionFolder + L"\\EBWebView\\" + std::wstring(arch) + L"\\" + RuntimeDllName;
}

std::wstring LastSegment(const std::wstring& path) {
    std::size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

std::optional<TRuntimeDll> FindFrom(IRuntimeSystem& system, const std::wstring& recorded, std::wstring_view arch) {
    std::wstring folder = WithoutTrailingDelimiter(recorded);
    if (folder.empty()) {
        return std::nullopt;
    }
    std::wstring dll = DllIn(folder, arch);
    if (system.FileExists(dll)) {
        return TRuntimeDll{dll, LastSegment(folder)};
    }

    // The recorded folder has no DLL, so look beside it: ...\Application\120.0.2210.91 gives
    // ...\Application as the parent.
    std::size_t slash = folder.find_last_of(L"\\/");
    if (slash == std::wstring::npos) {
        return std::nullopt;
    }
    std::wstring parent = folder.substr(0, slash);
    std::vector<std::pair<std::array<unsigned, 4>, std::wstring>> versions;
    for (const std::wstring& name : system.SubfolderNames(parent)) {
        if (auto version = ParseRuntimeVersion(name)) {
            versions.emplace_back(*version, name);
        }
    }
    std::sort(versions.begin(), versions.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [version, name] : versions) {
        dll = DllIn(parent + L"\\" + name, arch);
        if (system.FileExists(dll)) {
            return TRuntimeDll{dll, name};
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<std::array<unsigned, 4>> ParseRuntimeVersion(std::wstring_view text) {
    std::array<unsigned, 4> parts{};
    std::size_t part = 0;
    bool digits = false;
    for (wchar_t c : text) {
        if (c >= L'0' && c <= L'9') {
            // Checked before the multiplication to rule out overflow: the largest part that passes
            // is 100000, which can grow to 1000009 at most, and one more digit is then refused.
            if (parts[part] > 100000) {
                return std::nullopt;
            }
            parts[part] = parts[part] * 10 + static_cast<unsigned>(c - L'0');
            digits = true;
        } else if (c == L'.' && digits && part < 3) {
            // A dot needs a digit before it, so "1..2.3" fails, and the limit on part keeps the
            // index inside the array.
            ++part;
            digits = false;
        } else {
            return std::nullopt;
        }
    }
    // Refuses too few parts, as in "1.2.3", and a missing last one, as in "1.2.3.".
    if (part != 3 || !digits) {
        return std::nullopt;
    }
    return parts;
}

std::optional<TRuntimeDll> FindRuntimeDll(IRuntimeSystem& system, std::wstring_view arch) {
    // The per-user hive is read only when the machine-wide one yields no DLL, even after its
    // sibling folders were tried.
    for (TRegistryHive hive : {TRegistryHive::Machine, TRegistryHive::User}) {
        if (auto recorded = system.RuntimeFolder(hive)) {
            if (auto found = FindFrom(system, *recorded, arch)) {
                return found;
            }
        }
    }
    return std::nullopt;
}

std::wstring LiveUserDataFolder(std::wstring_view localAppData) {
    return WithoutTrailingDelimiter(localAppData) + L"\\Tessary\\Live";
}

} // namespace tessary::live
