#include "live/DesktopTree.h"

namespace tessary::live {

std::optional<TDesktopPlacement> FindDesktopPlacement(IDesktopWindows& windows) {
    TWindowId progman = windows.FindTopLevel(ProgmanClass);
    if (!progman) {
        return std::nullopt;
    }
    windows.AskForWorkerW(progman);

    if (windows.FindChild(progman, WorkerWClass)) {
        // Between the icons and the WorkerW that draws the static wallpaper.
        return TDesktopPlacement{TDesktopTreeKind::ProgmanChild, progman, windows.FindChild(progman, DefViewClass)};
    }

    // The WorkerW that follows, in z-order, the top-level window holding the icons.
    std::vector<TWindowId> topLevel = windows.TopLevelWindows();
    bool afterIcons = false;
    for (TWindowId window : topLevel) {
        if (afterIcons && windows.HasClass(window, WorkerWClass)) {
            return TDesktopPlacement{TDesktopTreeKind::WorkerWTopLevel, window, 0};
        }
        if (!afterIcons && windows.FindChild(window, DefViewClass)) {
            afterIcons = true;
        }
    }
    return std::nullopt;
}

} // namespace tessary::live
