// The install: the wallpaper folder in the documents folder, the page and the movie files in it, the page made the
// Active Desktop wallpaper. The wizard drives it from its timer with pauses that let the user watch the bar; the
// silent mode drives it without them.
#pragma once

#include "core/Failure.h"
#include "installer/LiveWallpaper.h"
#include "installer/SetupBase.h"

#include <string>
#include <vector>

namespace tessary {

class TDecompileStream;
class TProject;

class IInstallServices {
public:
    virtual ~IInstallServices() = default;
    virtual void SetProgress(int position) = 0;
    virtual void Pause(int milliseconds) = 0;
    // The files are in place but the page could not be made the wallpaper.
    virtual void Warning(const std::string& message) = 0;
    // Active Desktop, the registration and the live wallpaper's side of the machine.
    virtual const TSetupMachine& Machine() = 0;
    // How the live wallpaper came out, when the installer carries one: after the Active Desktop step, before its
    // warning or failure (which a playing live wallpaper makes no failure).
    virtual void LiveResult(const TLiveOutcome& outcome) { (void)outcome; }
};

// Without a documents folder the wallpaper would land wherever the installer happens to run.
inline constexpr const char* NoDocumentsFolderMessage =
    "Setup cannot find your Documents folder, so there is nowhere to install the wallpaper.";

struct TInstallResult {
    std::string Folder;   // W
    std::string PagePath; // W, delimiter, title, ".htm"
    bool WallpaperSet = false;
    std::vector<std::string> Files; // bare names of the files this install wrote into the folder
    TLiveOutcome Live;
};

// The message that refuses a title that is no plain file name.
std::string InvalidTitleMessage(const std::string& title);

// documentsFolder ends with a delimiter; an empty one is refused before anything is written. Besides the page and
// the movie files the install writes the uninstaller and its record and registers the uninstall.
// Failures stop it: the title refused before anything is written, a file that cannot be created, a damaged entry, a
// registration that cannot be written: then the files and folders this run created are removed again (a replaced
// file stays as it was). An Active Desktop object that cannot be created ("%s, ClassID: %s") or lacks the interface
// ("Interface not supported") is the failure WallpaperNotApplied, which unlike every other leaves every file in place
// and the uninstall registered: they are the wallpaper, which the user may still choose by hand. A failing
// SetWallpaper or ApplyChanges goes to Warning and the install completes.
// When the package carries the live wallpaper and the uninstall system offers its side of the machine, the live
// step follows the Active Desktop step (InstallLiveWallpaper). A live wallpaper that plays makes an Active Desktop
// failure no failure: no warning, no failure. One that cannot play while Active Desktop failed too makes the
// project's background colour the desktop's colour.
TResult<TInstallResult> RunInstallSequence(const TProject& project, TDecompileStream& package,
                                           const std::string& documentsFolder, IInstallServices& services);

} // namespace tessary
