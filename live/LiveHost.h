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

// The foreground window, as far as the covered decision needs it.
struct TForegroundWindow {
    std::wstring Class;
    TRect Bounds;
    bool Maximised = false;
    bool Minimised = false;
    bool Cloaked = false; // hidden by the shell although "visible" (suspended store apps, other virtual desktops)
    bool ToolWindow = false;
    bool Ours = false; // a window of this process
    std::size_t Monitor = 0; // the monitor it is mostly on
};

// The shell's own windows and the known desktop widgets: in the foreground they hide no wallpaper.
bool IsShellWindowClass(std::wstring_view className);

// The monitor whose view cannot be seen, when there is one: the foreground window's, when that window is maximised
// there or fills it (full screen). Only the foreground window counts: anything behind it, or a shell, widget, tool,
// cloaked or minimised window in front, leaves every view playing, since a false "covered" costs the user their
// wallpaper while a missed one costs only a little CPU.
std::optional<std::size_t> CoveredMonitor(const std::vector<TRect>& monitors,
                                          const std::optional<TForegroundWindow>& foreground);

// The page's background colour (<body bgcolor="#RRGGBB">) as 0x00BBGGRR, which the window and the view show until the
// page paints and while the view is hidden; none when the page names none.
std::optional<std::uint32_t> PageBackgroundColour(std::string_view html);

// When the runtime's processes fail: the view is rebuilt after a growing pause, and after too many failures close
// together the host gives up on it until the next logon rather than crash-loop the browser all day.
class TRecoveryPolicy {
public:
    static constexpr int Limit = 5; // failures within WindowMilliseconds
    static constexpr std::int64_t WindowMilliseconds = 600000; // ten minutes
    // The pause before the next rebuild after a failure at nowMilliseconds; none: give up.
    std::optional<std::int64_t> Failed(std::int64_t nowMilliseconds);

private:
    std::vector<std::int64_t> FFailures;
};

// Text as UTF-8, then every byte outside the unreserved set as %XX.
std::string PercentEncode(std::wstring_view text);

} // namespace tessary::live
