// The live wallpaper on Windows 10 and later, where no Flash player and no HTML wallpaper are left: TessaryLive.exe,
// installed once beside the wallpaper folders, plays the page behind the desktop icons. The installer writes the host
// and the Ruffle files from its package, names the page the host shows, asks the host whether it can play here and
// starts it; the uninstall switches the host to the wallpaper installed before, or takes the host away with the last.
#pragma once

#include "core/Failure.h"
#include "core/LiveProtocol.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tessary {

class TDecompileStream;

// What the live wallpaper needs of the machine; tests put recording stand-ins in.
class ILiveSystem {
public:
    virtual ~ILiveSystem() = default;
    // The Live key's Page (none when missing) and History (oldest first).
    virtual std::optional<std::string> ReadPage() = 0;
    virtual std::vector<std::string> ReadHistory() = 0;
    // Writes both values; a refusal is a System failure with the system's text.
    virtual TStatus WritePages(const std::string& page, const std::vector<std::string>& history) = 0;
    // Removes the whole Live key.
    virtual void RemoveLiveKey() = 0;
    // The per-user Run value that starts the host at log-on.
    virtual TStatus WriteRunValue(const std::string& command) = 0;
    virtual void RemoveRunValue() = 0;
    // Runs program with argument (empty: none) and waits for its end; its exit code, or -1 when it cannot run.
    virtual int RunAndWait(const std::string& program, const std::string& argument) = 0;
    // Starts program without arguments and does not wait; false when it cannot run.
    virtual bool Start(const std::string& program) = 0;
    // Makes colour (a TColor: 0x00BBGGRR) the desktop's colour, for this session and the next. Not TColor itself:
    // this header is included beside <windows.h>, whose colour macros clash with core/Colors.h.
    virtual void SetDesktopColour(std::uint32_t colour) = 0;
    virtual std::uint32_t CurrentDesktopColour() = 0;
    // The Live key's kept desktop colour (none when missing), and writing it.
    virtual std::optional<std::uint32_t> ReadKeptColour() = 0;
    virtual void WriteKeptColour(std::uint32_t colour) = 0;
};

// The Windows registry, processes and desktop colour; only in the Windows build.
std::unique_ptr<ILiveSystem> NewLiveSystem();

struct TLiveOutcome {
    enum class TKind { None, Playing, NoWebView2, NoDesktop, Failed };
    TKind Kind = TKind::None; // None: the installer carries no live wallpaper
    // Why the movie is not shown, in words for the finish page and the log; empty when it plays.
    std::string Reason;
    // Set by the install when neither Active Desktop nor the live wallpaper shows the movie.
    bool DesktopColourSet = false;
    bool Plays() const { return Kind == TKind::Playing; }
};

inline constexpr const char* LivePlayingMessage =
    "The wallpaper now plays on your desktop, and starts again each time you log on.";
// What the finish page and the log say of the outcome: that it plays, or why not.
std::string LiveOutcomeText(const TLiveOutcome& outcome);
// reason: one of the texts below.
std::string LiveNotShownMessage(const std::string& reason);
inline constexpr const char* LiveNoWebView2Reason = "the Microsoft Edge WebView2 Runtime is not installed";
inline constexpr const char* LiveNoDesktopReason = "Setup could not find the desktop to play it on";

// Writes the live files of the package into base (the wallpapers' folder, ending with a delimiter), each only when it
// is missing or different, through a temporary file that replaces it when complete (a host that is replaced is asked
// to quit first); makes page the page shown and keeps the one before in the history; asks the host whether it can
// play here; when it can, writes the Run value and starts it. manifest: the package's live paths (not empty).
// Failures, a Run value that cannot be written among them, are no failure of the install: they come back as the
// reason the movie is not shown.
TLiveOutcome InstallLiveWallpaper(TDecompileStream& package, const std::vector<std::string>& manifest,
                                  const std::string& base, const std::string& page, ILiveSystem& live);

// Makes colour the desktop's colour, keeping the colour it replaces unless one is kept already (from an earlier
// install): the uninstall of the last wallpaper puts that one back.
void SetDesktopColourKeepingTheOld(ILiveSystem& live, std::uint32_t colour);

// After the wallpaper whose page is page has been removed: the host shows the newest wallpaper still there, or,
// when none is left, quits, and the host, the files in manifest, the Run value and the Live key go, and the desktop
// colour an install replaced comes back. Lines for the log go to log.
TStatus UninstallLiveWallpaper(const std::vector<std::string>& manifest, const std::string& base,
                               const std::string& page, ILiveSystem& live, std::vector<std::string>& log);

} // namespace tessary
