/*
 * Answers the runtime search's questions from the registry and file system, and the desktop
 * placement's from the window manager, through direct Win32 calls. Window handles cross the
 * interface as TWindowId and are cast back to HWND for each call. The classes hold no state, so
 * every answer describes the system at the moment of the call and may be out of date by the next
 * one. A failed lookup comes back as an empty result, without its error code.
 */
#include "live/LiveSystemWin32.h"

#include "core/HandlesWin32.h"

namespace tessary::live {

const wchar_t* RuntimeArch() {
    return sizeof(void*) == 8 ? L"x64" : L"x86";
}

std::optional<std::wstring> ReadRegistryString(HKEY root, const wchar_t* key, const wchar_t* value, REGSAM view) {
    TRegKey opened;
    if (::RegOpenKeyExW(root, key, 0, KEY_QUERY_VALUE | view, opened.Receive()) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    // Two-step read: the first query passes no buffer and yields only the type and the size in
    // bytes, the second fetches the data.
    DWORD type = 0, bytes = 0;
    if (::RegQueryValueExW(opened.Get(), value, nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ)) {
        return std::nullopt;
    }
    // Room for a terminator the stored value may lack.
    std::wstring text(bytes / sizeof(wchar_t) + 1, L'\0');
    // A value that grew since the first query does not fit in bytes, so this fails and the caller
    // gets nothing, not a cut-off string.
    if (::RegQueryValueExW(opened.Get(), value, nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &bytes) !=
        ERROR_SUCCESS) {
        return std::nullopt;
    }
    // Here bytes is what was really written. For "ab" stored with its terminator that is 6 bytes:
    // the 4-character buffer shrinks to 3, and the loop drops the null, leaving "ab".
    text.resize(bytes / sizeof(wchar_t));
    while (!text.empty() && text.back() == L'\0') {
        text.pop_back();
    }
    return text;
}

std::wstring ClassNameOf(HWND window) {
    wchar_t name[256];
    // Returns 0 on failure, for example for a window already destroyed, which gives an empty name.
    int length = ::GetClassNameW(window, name, 256);
    return std::wstring(name, length > 0 ? length : 0);
}

std::optional<std::wstring> TRuntimeSystemWin32::RuntimeFolder(TRegistryHive hive) {
    return ReadRegistryString(hive == TRegistryHive::Machine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER,
                              RuntimeClientStateKey, RuntimeFolderValue, KEY_WOW64_32KEY);
}

bool TRuntimeSystemWin32::FileExists(const std::wstring& path) {
    DWORD attributes = ::GetFileAttributesW(path.c_str());
    // A folder with this name does not count as a file.
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::vector<std::wstring> TRuntimeSystemWin32::SubfolderNames(const std::wstring& folder) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found;
    TFindHandle search(::FindFirstFileW((folder + L"\\*").c_str(), &found));
    if (!search) {
        return names;
    }
    do {
        // Drops the "." and ".." entries, and with them any folder whose name starts with a dot.
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && found.cFileName[0] != L'.') {
            names.emplace_back(found.cFileName);
        }
    } while (::FindNextFileW(search.Get(), &found));
    return names;
}

TWindowId TDesktopWindowsWin32::FindTopLevel(std::wstring_view className) {
    // The copy supplies the terminating null that a string_view does not guarantee.
    return reinterpret_cast<TWindowId>(::FindWindowW(std::wstring(className).c_str(), nullptr));
}

TWindowId TDesktopWindowsWin32::FindChild(TWindowId parent, std::wstring_view className) {
    return reinterpret_cast<TWindowId>(
        ::FindWindowExW(reinterpret_cast<HWND>(parent), nullptr, std::wstring(className).c_str(), nullptr));
}

namespace {

// EnumWindows calls this before it returns, so the pointer to the caller's local vector stays
// valid. Returning FALSE would end the enumeration early.
BOOL CALLBACK CollectWindow(HWND window, LPARAM list) {
    reinterpret_cast<std::vector<TWindowId>*>(list)->push_back(reinterpret_cast<TWindowId>(window));
    return TRUE;
}

} // namespace

std::vector<TWindowId> TDesktopWindowsWin32::TopLevelWindows() {
    std::vector<TWindowId> windows;
    ::EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&windows));
    return windows;
}

bool TDesktopWindowsWin32::HasClass(TWindowId window, std::wstring_view className) {
    return ClassNameOf(reinterpret_cast<HWND>(window)) == className;
}

// Waits at most 1000 ms, so a busy shell cannot hold the caller up indefinitely. The outcome is
// dropped: returning does not prove that the message was handled.
void TDesktopWindowsWin32::AskForWorkerW(TWindowId progman) {
    DWORD_PTR result = 0;
    ::SendMessageTimeoutW(reinterpret_cast<HWND>(progman), SpawnWorkerMessage, SpawnWorkerWParam, SpawnWorkerLParam,
                          SMTO_NORMAL, 1000, &result);
}

} // namespace tessary::live
