// The install: the wallpaper folder in the documents folder, the page and the movie files in it, the page made the
// Active Desktop wallpaper. The wizard drives it from its timer with pauses that let the user watch the bar; the
// silent mode drives it without them.
#pragma once

#include "installer/ActiveDesktop.h"

#include <string>

namespace tessary {

class TDecompileStream;
class TProject;

// The folder in the documents folder that holds one folder per wallpaper.
inline constexpr const char* WallpaperBaseFolder = "Zizid Averovozos";

class IInstallServices {
public:
    virtual ~IInstallServices() = default;
    virtual void SetProgress(int position) = 0;
    virtual void Pause(int milliseconds) = 0;
    // The files are in place but the page could not be made the wallpaper.
    virtual void Warning(const std::string& message) = 0;
    virtual IActiveDesktopFactory& ActiveDesktop() = 0;
};

struct TInstallResult {
    std::string Folder;   // W
    std::string PagePath; // W, delimiter, title, ".htm"
    bool WallpaperSet = false;
};

// The message that refuses a title that is no plain file name.
std::string InvalidTitleMessage(const std::string& title);

// documentsFolder ends with a delimiter, or is empty (then the base folder is relative to the current folder).
// Failures throw: the title refused before anything is written, a file that cannot be created, a damaged entry,
// an Active Desktop object that cannot be created ("%s, ClassID: %s") or lacks the interface
// ("Interface not supported"). A failing SetWallpaper or ApplyChanges goes to Warning and the install completes.
TInstallResult RunInstallSequence(const TProject& project, TDecompileStream& package,
                                  const std::string& documentsFolder, IInstallServices& services);

} // namespace tessary
