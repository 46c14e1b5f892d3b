#include "live/DesktopTree.h"

namespace tessary::live {

std::optional<TDesktopPlacement> FindDesktopPlacement(IDesktopWindows& windows) {
    TWindowId progman = windows.FindTopLevel(ProgmanClass);
    if (!progman) {
        return std::nullopt;
    }
    windows.AskForWorkerW(progman);

    if (windows.FindChild(progman, WorkerWClass)) {
        // Between the icons and the WorkerW that draws the static wallpaper. Without the icons' window there is
        // nothing to go below: a view at the top of Progman's children would cover the icons.
        const TWindowId icons = windows.FindChild(progman, DefViewClass);
        if (!icons) {
            return std::nullopt;
        }
        return TDesktopPlacement{TDesktopTreeKind::ProgmanChild, progman, icons};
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
