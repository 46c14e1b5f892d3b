// The registration in the per-user list of installed programs, and removing the uninstaller after it has ended.
#include "installer/Uninstall.h"

#include "core/HandlesWin32.h"
#include "core/SysUtils.h"
#include "core/SystemInfoUnit.h"

#include <windows.h>

#include <charconv>

namespace tessary {

namespace {

std::string KeyPath(const std::string& key) {
    return std::string(UninstallRegistryPath) + "\\" + key;
}

class TWin32UninstallSystem : public IUninstallSystem {
public:
    TStatus WriteRegistration(const std::string& key, const std::vector<TRegistryValue>& values) override {
        // Values of an earlier install that are not written again must not linger.
        ::RegDeleteKeyA(HKEY_CURRENT_USER, KeyPath(key).c_str());
        HKEY raw = nullptr;
        LONG rc = ::RegCreateKeyExA(HKEY_CURRENT_USER, KeyPath(key).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                    KEY_SET_VALUE, nullptr, &raw, nullptr);
        if (rc != ERROR_SUCCESS) {
            return SystemFailure("Cannot register the uninstall of the wallpaper: " +
                                 SysErrorMessage(static_cast<DWORD>(rc)));
        }
        TRegKey opened(raw);
        for (const auto& value : values) {
            if (value.IsNumber) {
                const DWORD number = value.Number;
                rc = ::RegSetValueExA(opened.Get(), value.Name.c_str(), 0, REG_DWORD,
                                      reinterpret_cast<const BYTE*>(&number), sizeof number);
            } else {
                rc = ::RegSetValueExA(opened.Get(), value.Name.c_str(), 0, REG_SZ,
                                      reinterpret_cast<const BYTE*>(value.Text.c_str()),
                                      static_cast<DWORD>(value.Text.size() + 1));
            }
            if (rc != ERROR_SUCCESS) {
                return SystemFailure("Cannot register the uninstall of the wallpaper: " +
                                     SysErrorMessage(static_cast<DWORD>(rc)));
            }
        }
        return {};
    }

    bool RemoveRegistration(const std::string& key) override {
        const LONG rc = ::RegDeleteKeyA(HKEY_CURRENT_USER, KeyPath(key).c_str());
        return rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND;
    }

    // A copy of this program in the temporary folder waits for this process to end, then removes the uninstaller
    // and the emptied folders. It inherits a handle to this process, so it cannot wait on a stranger that got the
    // same process id.
    void RemoveAfterExit(const std::string& program, const std::vector<std::string>& folders) override {
        const std::string temp = TSystemInfo().GetTempDirectory();
        if (temp.empty()) {
            return;
        }
        const std::string helper = NewTemporaryPath(temp + "Tessary-Uninstall-", ".exe");
        if (!::CopyFileA(program.c_str(), helper.c_str(), FALSE)) {
            return;
        }
        HANDLE raw = nullptr;
        if (!::DuplicateHandle(::GetCurrentProcess(), ::GetCurrentProcess(), ::GetCurrentProcess(), &raw, SYNCHRONIZE,
                               TRUE, 0)) {
            ::DeleteFileA(helper.c_str());
            return;
        }
        TKernelHandle self(raw);
        // Windows paths hold no double quotes, so quoting each is enough.
        std::string command = "\"" + helper + "\" /CLEANUP=" +
                              std::to_string(reinterpret_cast<UINT_PTR>(raw)) + " \"" +
                              program + "\"";
        for (const auto& folder : folders) {
            command += " \"" + folder + "\"";
        }
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        if (!::CreateProcessA(helper.c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr, temp.c_str(),
                              &startup, &process)) {
            ::DeleteFileA(helper.c_str());
            return;
        }
        TKernelHandle thread(process.hThread), child(process.hProcess);
    }
};

} // namespace

std::unique_ptr<IUninstallSystem> NewUninstallSystem() {
    return std::make_unique<TWin32UninstallSystem>();
}

int RunCleanup(const std::string& processHandle, const std::vector<std::string>& paths) {
    if (paths.empty()) {
        return 1;
    }
    // Anything but a number waits for no handle at all. (std::from_chars and not strtoull: the latter brings the C
    // library's whole number parser into the stub.)
    unsigned long long handle = 0;
    std::from_chars(processHandle.data(), processHandle.data() + processHandle.size(), handle);
    TKernelHandle waitFor(reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(handle)));
    ::WaitForSingleObject(waitFor.Get(), 60000);
    // Only ever the uninstaller itself; the folders go only when empty.
    const std::string& program = paths[0];
    if (SameText(ExtractFileName(program), UninstallerFileName)) {
        for (int attempt = 0; attempt < 100 && ::GetFileAttributesA(program.c_str()) != INVALID_FILE_ATTRIBUTES;
             ++attempt) {
            if (::DeleteFileA(program.c_str())) {
                break;
            }
            ::Sleep(100);
        }
    }
    for (std::size_t i = 1; i < paths.size(); ++i) {
        // A folder can stay in use a moment longer than the program that used it (a process that has just ended
        // still holds it as its current folder until the system lets go): tried again for a few seconds. A folder
        // that holds other files stays, at once.
        for (int attempt = 0; attempt < 50 && !::RemoveDirectoryA(paths[i].c_str()); ++attempt) {
            const DWORD error = ::GetLastError();
            if (error == ERROR_DIR_NOT_EMPTY || error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
                break;
            }
            ::Sleep(100);
        }
    }
    // This copy in the temporary folder cannot delete itself while it runs; where the user may schedule it, it goes
    // at the next start of Windows, otherwise the system's clean-up of temporary files takes it.
    char self[MAX_PATH + 1] = {};
    if (::GetModuleFileNameA(nullptr, self, MAX_PATH) > 0) {
        ::MoveFileExA(self, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
    }
    return 0;
}

} // namespace tessary
