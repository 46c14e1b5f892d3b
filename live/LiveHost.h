// The live wallpaper host's decisions that need no window: its command line, the page's address on the mapped host,
// where each monitor's view goes and when a monitor's view pauses.
#pragma once

#include "core/LiveProtocol.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessary::live {

inline constexpr wchar_t VirtualHost[] = L"wallpapers.tessary.example";
inline constexpr wchar_t MutexName[] = L"Local\\TessaryLive";
inline constexpr wchar_t ControlClass[] = L"TessaryLiveControl";
inline constexpr wchar_t ReloadMessage[] = L"TessaryLive.Reload";
inline constexpr wchar_t QuitMessage[] = L"TessaryLive.Quit";

enum class TLiveCommand { Show, Quit, Check, Invalid };
TLiveCommand ParseLiveCommand(const std::vector<std::wstring>& args);

// The answer to --check (an exit code of core/LiveProtocol.h): the runtime first, as without it nothing plays.
int CheckAnswer(bool runtimeFound, bool desktopFound);

// https://wallpapers.tessary.example/<segment>/.../<page file>, each segment percent-encoded as UTF-8. Nothing when
// the page is not inside the base folder (the mapping serves that folder alone) or its path climbs out of it.
std::optional<std::wstring> PageUrl(std::wstring_view baseFolder, std::wstring_view pagePath);

struct TRect {
    std::int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
    bool operator==(const TRect&) const = default;
};

// Each monitor's rectangle (screen coordinates) relative to the parent window's top-left corner.
std::vector<TRect> ViewBounds(const TRect& parentOnScreen, const std::vector<TRect>& monitors);

// A visible, not minimised top-level window of another program.
struct TOtherWindow {
    TRect Bounds;
    bool Maximised = false;
    std::size_t Monitor = 0; // the monitor it is mostly on
};

// True when a window fills the monitor (full screen) or is maximised on it: the view cannot be seen.
bool MonitorCovered(const TRect& monitor, std::size_t monitorIndex, const std::vector<TOtherWindow>& windows);

// Text as UTF-8, then every byte outside the unreserved set as %XX.
std::string PercentEncode(std::wstring_view text);

} // namespace tessary::live
