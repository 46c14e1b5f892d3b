// The live host's view of this Windows: the registry and folders for the runtime search, the shell's windows for
// the desktop placement.
#pragma once

#include "live/DesktopTree.h"
#include "live/RuntimeLocator.h"

#include <windows.h>

#include <string>

namespace tessary::live {

class TRuntimeSystemWin32 : public IRuntimeSystem {
public:
    std::optional<std::wstring> RuntimeFolder(TRegistryHive hive) override;
    bool FileExists(const std::wstring& path) override;
    std::vector<std::wstring> SubfolderNames(const std::wstring& folder) override;
};

class TDesktopWindowsWin32 : public IDesktopWindows {
public:
    TWindowId FindTopLevel(std::wstring_view className) override;
    TWindowId FindChild(TWindowId parent, std::wstring_view className) override;
    std::vector<TWindowId> TopLevelWindows() override;
    bool HasClass(TWindowId window, std::wstring_view className) override;
    void AskForWorkerW(TWindowId progman) override;
};

// This program's architecture as the runtime names its folders.
const wchar_t* RuntimeArch();

// A string value from the registry (REG_SZ or REG_EXPAND_SZ, not expanded), or nothing.
std::optional<std::wstring> ReadRegistryString(HKEY root, const wchar_t* key, const wchar_t* value, REGSAM view);

std::wstring ClassNameOf(HWND window);

} // namespace tessary::live
