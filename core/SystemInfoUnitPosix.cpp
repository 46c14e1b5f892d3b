// Linux stand-ins for the Windows folders, from what the callers need: XDG user folders and $TMPDIR.
#include "core/SystemInfoUnit.h"

#include "core/FileSystem.h"
#include "core/Streams.h"
#include "core/SysUtils.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstdlib>

namespace tessary {

namespace {
// An unset variable and an empty one look the same to the callers, which take both as not given.
std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

std::string Home() {
    return Env("HOME");
}

std::string XdgBase(const char* variable, const char* fallbackBelowHome) {
    std::string v = Env(variable);
    if (!v.empty()) {
        return v;
    }
    // With no HOME the answer is empty rather than a fallback such as "/.config" at the root of
    // the disk.
    return Home().empty() ? std::string() : Home() + fallbackBelowHome;
}

// A value of user-dirs.dirs: XDG_DOCUMENTS_DIR="$HOME/Documents".
std::string XdgUserDir(const char* key) {
    std::string config = XdgBase("XDG_CONFIG_HOME", "/.config");
    if (config.empty() || !FileExists(config + "/user-dirs.dirs")) {
        return std::string();
    }
    const TResult<std::vector<std::uint8_t>> bytes = ReadWholeFile(config + "/user-dirs.dirs");
    if (!bytes) {
        return std::string();
    }
    std::string text(bytes.Value().begin(), bytes.Value().end());
    std::string value;
    TStringList lines;
    lines.SetText(text);
    for (const auto& raw : lines.Lines) {
        std::string line = Trim(raw);
        // The key must start the line and be followed directly by "=", which passes over comment
        // lines and longer names that begin with the same letters.
        if (line.rfind(key, 0) != 0 || line.size() <= std::string_view(key).size() ||
            line[std::string_view(key).size()] != '=') {
            continue;
        }
        // No break here: when a key is set twice, the last line wins, as it would in a shell.
        value = line.substr(std::string_view(key).size() + 1);
    }
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        value = value.substr(1, value.size() - 2);
    }
    // "$HOME" is five characters, so "$HOME/Documents" becomes the home folder followed by
    // "/Documents".
    if (value.rfind("$HOME", 0) == 0) {
        value = Home() + value.substr(5);
    }
    return value;
}
} // namespace

namespace detail {
void ListFolder(const std::string& folder, const std::function<void(const std::string&, bool)>& visit) {
    DIR* dir = ::opendir(folder.c_str());
    // A folder that cannot be opened counts as empty, so FindAll goes on with the others.
    if (!dir) {
        return;
    }
    while (dirent* e = ::readdir(dir)) {
        std::string name = e->d_name;
        struct stat st {};
        // lstat does not follow links, so a link to a folder is reported as a file and FindAll
        // cannot run in circles through it. An entry whose lstat fails is reported as a file too.
        bool isFolder = ::lstat((folder + "/" + name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        // The folder stays open during the call, so a recursive FindAll holds one open folder for
        // each level of depth.
        visit(name, isFolder);
    }
    ::closedir(dir);
}
} // namespace detail

std::string TSystemInfo::GetTempDirectory() {
    std::string t = Env("TMPDIR");
    return IncludeTrailingDelimiter(t.empty() ? "/tmp" : t);
}

TResult<std::string> TSystemInfo::GetSystemPath(TSystemFolder kind) {
    std::string result;
    switch (kind) {
    case TSystemFolder::Desktop:
        result = XdgUserDir("XDG_DESKTOP_DIR");
        break;
    case TSystemFolder::Documents:
        result = XdgUserDir("XDG_DOCUMENTS_DIR");
        break;
    case TSystemFolder::AppData:
        result = XdgBase("XDG_CONFIG_HOME", "/.config");
        break;
    case TSystemFolder::Templates:
        result = XdgUserDir("XDG_TEMPLATES_DIR");
        break;
    case TSystemFolder::LocalAppData:
        result = XdgBase("XDG_DATA_HOME", "/.local/share");
        break;
    case TSystemFolder::Temp:
        return GetTempDirectory();
    default:
        // The other kinds have no counterpart here and stay empty; IncludeTrailingDelimiter adds
        // nothing to an empty text, so they do not turn into "/".
        break;
    }
    return IncludeTrailingDelimiter(result);
}

std::string TSystemInfo::GetWindowsPath() {
    return std::string();
}

std::string TSystemInfo::GetCacheDirectory(std::int32_t, std::uintptr_t) {
    return std::string();
}

// Fails on every call and changes nothing, as there is no system.ini to write here.
TStatus TSystemInfo::SetDefaultScreensaver(const std::string&) {
    return SystemFailure("Unable to write to system.ini");
}

} // namespace tessary
