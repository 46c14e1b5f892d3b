// The live wallpaper's side of Windows: the Live key and the Run value below HKEY_CURRENT_USER, the host's process,
// and the desktop colour.
#include "installer/LiveWallpaper.h"

#include "core/Failure.h"
#include "core/HandlesWin32.h"
#include "core/SysUtils.h"

#include <windows.h>

#include <cstring>
#include <memory>

namespace tessary {

namespace {

// --check and --quit end on their own (--quit waits 5 s at most); a host that hangs does not hold Setup for ever.
constexpr DWORD HostWaitMilliseconds = 30000;

// Gives back an empty key when the path is missing or the access is refused, so callers test the
// key and get no error code. It creates nothing; CreateKey is for writers.
TRegKey OpenKey(const char* path, REGSAM access) {
    TRegKey key;
    if (::RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, access, key.Receive()) != ERROR_SUCCESS) {
        key.Close();
    }
    return key;
}

TFailure SettingsFailure(LONG rc) {
    return SystemFailure("Cannot write the settings of the live wallpaper: " + SysErrorMessage(static_cast<DWORD>(rc)));
}

// Opens the key if it exists and otherwise creates it. The handle is asked for with KEY_SET_VALUE
// alone, so it serves SetValue but cannot be used to read.
TStatus CreateKey(const char* path, TRegKey& key) {
    const LONG rc = ::RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE,
                                      nullptr, key.Receive(), nullptr);
    if (rc != ERROR_SUCCESS) {
        return SettingsFailure(rc);
    }
    return {};
}

// Stores exactly data.size() bytes, so the caller puts the terminating zeros into data. The text
// "C:\a.htm" has 8 characters and must arrive here as 9 bytes; a REG_DWORD arrives as its 4 raw
// bytes.
TStatus SetValue(const TRegKey& key, const char* name, DWORD type, const std::string& data) {
    const LONG rc = ::RegSetValueExA(key.Get(), name, 0, type, reinterpret_cast<const BYTE*>(data.data()),
                                     static_cast<DWORD>(data.size()));
    if (rc != ERROR_SUCCESS) {
        return SettingsFailure(rc);
    }
    return {};
}

// A string value's bytes as they are stored (with their terminating zeros); none when it is missing or no string.
std::optional<std::string> ReadValue(const char* path, const char* name, DWORD wantedType) {
    const TRegKey key = OpenKey(path, KEY_QUERY_VALUE);
    if (!key) {
        return std::nullopt;
    }
    DWORD type = 0, size = 0;
    // The null buffer makes this call report only the type and the size. A value of another type
    // counts as missing, so no caller interprets bytes of the wrong kind.
    if (::RegQueryValueExA(key.Get(), name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != wantedType) {
        return std::nullopt;
    }
    std::string data(size, '\0');
    if (::RegQueryValueExA(key.Get(), name, nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size) !=
        ERROR_SUCCESS) {
        return std::nullopt;
    }
    // The second call puts the count it really delivered into size, which may be smaller if the
    // value changed in between. A value that has grown fails that call instead and reads as none.
    data.resize(size);
    return data;
}

std::string Quoted(const std::string& path) {
    return "\"" + path + "\"";
}

// Holds no state: each registry method opens its key anew, so a read sees what another process has
// written meanwhile.
class TWin32LiveSystem : public ILiveSystem {
public:
    std::optional<std::string> ReadPage() override {
        std::optional<std::string> page = ReadValue(LiveRegistryPath, LivePageValue, REG_SZ);
        if (page) {
            // Cuts at the first zero, so the stored terminator does not become part of the path. A
            // value stored without one keeps its full length, since c_str() supplies a zero at the
            // end.
            page->resize(std::string(page->c_str()).size());
        }
        return page && !page->empty() ? page : std::nullopt;
    }

    std::vector<std::string> ReadHistory() override {
        std::vector<std::string> pages;
        const std::optional<std::string> data = ReadValue(LiveRegistryPath, LiveHistoryValue, REG_MULTI_SZ);
        if (!data) {
            return pages;
        }
        for (std::size_t from = 0; from < data->size();) {
            // Without a closing zero find gives npos, and the minimum turns that into the end of
            // the data. The bytes "a\0b\0\0" give "a" from 0 to 1 and "b" from 2 to 3; the empty
            // piece at 4 is the list's end mark and is skipped.
            const std::size_t end = std::min(data->find('\0', from), data->size());
            if (end > from) {
                pages.push_back(data->substr(from, end - from));
            }
            from = end + 1;
        }
        return pages;
    }

    // The history goes first: if it cannot be written, the page value stays as it was.
    TStatus WritePages(const std::string& page, const std::vector<std::string>& history) override {
        TRegKey key;
        TESSARY_TRY(CreateKey(LiveRegistryPath, key));
        std::string list;
        for (const auto& entry : history) {
            // The zero is added as a char; as the string literal "\0" it would add nothing.
            list += entry + '\0';
        }
        list += '\0';
        TESSARY_TRY(SetValue(key, LiveHistoryValue, REG_MULTI_SZ, list));
        return SetValue(key, LivePageValue, REG_SZ, page + '\0');
    }

    // The order matters: RegDeleteKeyA refuses a key that still has subkeys, so the inner key must
    // go before its parent. The results are ignored, and a key that is already gone is no error.
    void RemoveLiveKey() override {
        ::RegDeleteKeyA(HKEY_CURRENT_USER, LiveRegistryPath);
        // Our own parent key goes too when nothing else of ours is left in it.
        ::RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Tessary");
    }

    // The command is stored as given, so any quotes around a path with spaces must already be in
    // it.
    TStatus WriteRunValue(const std::string& command) override {
        TRegKey key;
        TESSARY_TRY(CreateKey(LiveRunKeyPath, key));
        return SetValue(key, LiveRunValueName, REG_SZ, command + '\0');
    }

    // Opens the key instead of creating it, so that a removal never leaves a new key behind.
    void RemoveRunValue() override {
        const TRegKey key = OpenKey(LiveRunKeyPath, KEY_SET_VALUE);
        if (key) {
            ::RegDeleteValueA(key.Get(), LiveRunValueName);
        }
    }

    // Gives the program's exit code, or -1 when it could not be started, did not end in time or
    // its code could not be read. After a timeout the process goes on running; only our handle to
    // it is closed.
    int RunAndWait(const std::string& program, const std::string& argument) override {
        TKernelHandle process = Launch(program, argument);
        if (!process) {
            return -1;
        }
        if (::WaitForSingleObject(process.Get(), HostWaitMilliseconds) != WAIT_OBJECT_0) {
            return -1;
        }
        DWORD code = 0;
        if (!::GetExitCodeProcess(process.Get(), &code)) {
            return -1;
        }
        return static_cast<int>(code);
    }

    // Does not wait. The handle is closed at once, which does not end the process.
    bool Start(const std::string& program) override { return static_cast<bool>(Launch(program, "")); }

    std::uint32_t CurrentDesktopColour() override { return ::GetSysColor(COLOR_DESKTOP); }

    std::optional<std::uint32_t> ReadKeptColour() override {
        const std::optional<std::string> data = ReadValue(LiveRegistryPath, LiveKeptColourValue, REG_DWORD);
        // The size is checked before the copy, because the registry does not force a REG_DWORD to
        // hold four bytes.
        if (!data || data->size() != sizeof(DWORD)) {
            return std::nullopt;
        }
        DWORD colour = 0;
        std::memcpy(&colour, data->data(), sizeof colour);
        return colour;
    }

    void WriteKeptColour(std::uint32_t colour) override {
        TRegKey key;
        if (CreateKey(LiveRegistryPath, key)) {
            // The four bytes are stored in memory order, the same order in which ReadKeptColour
            // copies them back.
            const DWORD value = colour;
            static_cast<void>(SetValue(key, LiveKeptColourValue, REG_DWORD,
                                       std::string(reinterpret_cast<const char*>(&value), sizeof value)));
        }
    }

    void SetDesktopColour(std::uint32_t colour) override {
        const int element = COLOR_DESKTOP;
        // A COLORREF is 0x00BBGGRR, so the top byte is cleared.
        const COLORREF value = colour & 0x00FFFFFF;
        ::SetSysColors(1, &element, &value);
        // The next session reads it from here.
        const TRegKey key = OpenKey("Control Panel\\Colors", KEY_SET_VALUE);
        if (key) {
            // Windows keeps this value as decimal text, red first: 0x00FF8000 becomes "0 128 255".
            const std::string text = std::to_string(GetRValue(value)) + " " + std::to_string(GetGValue(value)) + " " +
                                     std::to_string(GetBValue(value));
            ::RegSetValueExA(key.Get(), "Background", 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                             static_cast<DWORD>(text.size() + 1));
        }
    }

private:
    // The program with its one argument, in its own folder; no window of ours is passed on.
    static TKernelHandle Launch(const std::string& program, const std::string& argument) {
        std::string command = Quoted(program);
        if (!argument.empty()) {
            command += " " + argument;
        }
        // An empty folder is passed as null below, and the new process then starts in our current
        // folder.
        const std::string folder = ExtractFilePath(program);
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION info{};
        if (!::CreateProcessA(program.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                              folder.empty() ? nullptr : folder.c_str(), &startup, &info)) {
            return TKernelHandle();
        }
        // Taken over only so that it is closed on return; the caller gets the process handle
        // alone.
        TKernelHandle thread(info.hThread);
        return TKernelHandle(info.hProcess);
    }
};

} // namespace

std::unique_ptr<ILiveSystem> NewLiveSystem() {
    return std::make_unique<TWin32LiveSystem>();
}

} // namespace tessary
