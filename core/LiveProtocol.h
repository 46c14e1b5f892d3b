// What the installer and TessaryLive.exe agree on: the per-user settings the installer writes and the host reads,
// the host's command line and its exit codes. Both sides include this header; the installer uses the 8-bit names,
// the host the wide ones (LiveWide), made from the same text.
#pragma once

#include <cstddef>

namespace tessary {

// Below HKEY_CURRENT_USER: the page shown (REG_SZ) and the pages shown before (REG_MULTI_SZ, oldest first).
inline constexpr char LiveRegistryPath[] = "Software\\Tessary\\Live";
inline constexpr char LivePageValue[] = "Page";
inline constexpr char LiveHistoryValue[] = "History";
// The desktop colour (REG_DWORD, 0x00BBGGRR) from before an install replaced it, put back with the last wallpaper.
inline constexpr char LiveKeptColourValue[] = "KeptDesktopColour";
// The per-user Run value that starts the host at log-on.
inline constexpr char LiveRunKeyPath[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr char LiveRunValueName[] = "TessaryLive";

// The host's command line: no argument shows the page (or tells a running host to show it again); one of these.
inline constexpr char LiveCheckSwitch[] = "--check"; // can the page play here? answers with an exit code below
inline constexpr char LiveQuitSwitch[] = "--quit";   // ends a running host, waiting 5 s at most

inline constexpr int LiveExitOk = 0; // --check: it can play
inline constexpr int LiveExitUsage = 1;
inline constexpr int LiveExitNoRuntime = 2; // no usable WebView2 runtime
inline constexpr int LiveExitNoDesktop = 3; // the desktop's windows are not as the host needs them

// An ASCII name as a wide string at compile time, so that the host's W calls use the very same text.
template <std::size_t N> struct TLiveWide {
    wchar_t Text[N]{};
    constexpr const wchar_t* c_str() const { return Text; }
};
template <std::size_t N> constexpr TLiveWide<N> LiveWide(const char (&text)[N]) {
    TLiveWide<N> wide;
    for (std::size_t i = 0; i < N; ++i) {
        wide.Text[i] = static_cast<wchar_t>(text[i]);
    }
    return wide;
}

} // namespace tessary
