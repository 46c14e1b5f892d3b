// Finding the installed WebView2 runtime without the SDK's loader: the runtime records its folder in the client-state
// key of its updater, and its DLL exports the environment-creating entry point (see WebView2Abi.h).
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessary::live {

// Read from the 32-bit registry view (WOW6432Node on 64-bit Windows), whatever our own bitness.
inline constexpr wchar_t RuntimeClientStateKey[] =
    L"SOFTWARE\\Microsoft\\EdgeUpdate\\ClientState\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";
// REG_SZ: the runtime's version folder, e.g. C:\...\EdgeWebView\Application\120.0.2210.91
inline constexpr wchar_t RuntimeFolderValue[] = L"EBWebView";
inline constexpr wchar_t RuntimeDllName[] = L"EmbeddedBrowserWebView.dll";

enum class TRegistryHive { Machine, User };

// What the search needs from the system; faked in the tests.
class IRuntimeSystem {
public:
    virtual ~IRuntimeSystem() = default;
    // The runtime folder value under RuntimeClientStateKey in that hive, or nothing when the key or value is missing.
    virtual std::optional<std::wstring> RuntimeFolder(TRegistryHive hive) = 0;
    virtual bool FileExists(const std::wstring& path) = 0;
    virtual std::vector<std::wstring> SubfolderNames(const std::wstring& folder) = 0;
};

struct TRuntimeDll {
    std::wstring Path;    // ...\<version>\EBWebView\<arch>\EmbeddedBrowserWebView.dll
    std::wstring Version; // the version folder's name
};

// "a.b.c.d" with four decimal parts, or nothing.
std::optional<std::array<unsigned, 4>> ParseRuntimeVersion(std::wstring_view text);

// The runtime DLL for our architecture ("x86" for the shipped program, "x64" for the 64-bit copy): the folder the
// machine-wide install records, else the per-user one. Where the recorded folder has no DLL (an update removed it
// before rewriting the value), the newest version folder beside it that has one.
std::optional<TRuntimeDll> FindRuntimeDll(IRuntimeSystem& system, std::wstring_view arch);

// %LOCALAPPDATA%\Tessary\Live: the browser profile of the host.
std::wstring LiveUserDataFolder(std::wstring_view localAppData);

} // namespace tessary::live
