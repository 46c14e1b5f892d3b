// Where the live wallpaper's window goes so that it shows behind the desktop icons. The shell's window tree differs
// between Windows releases; the choice is made by the tree found, never by the version number.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace tessary::live {

using TWindowId = std::uintptr_t; // 0: no window

inline constexpr wchar_t ProgmanClass[] = L"Progman";
inline constexpr wchar_t WorkerWClass[] = L"WorkerW";
inline constexpr wchar_t DefViewClass[] = L"SHELLDLL_DefView";
// Sent to Progman: makes the shell create the WorkerW window that wallpapers are drawn into.
inline constexpr unsigned SpawnWorkerMessage = 0x052C;
inline constexpr std::uintptr_t SpawnWorkerWParam = 0xD;
inline constexpr std::intptr_t SpawnWorkerLParam = 1;

// The shell's windows as the choice needs them; faked in the tests.
class IDesktopWindows {
public:
    virtual ~IDesktopWindows() = default;
    virtual TWindowId FindTopLevel(std::wstring_view className) = 0;
    // The first direct child of that class.
    virtual TWindowId FindChild(TWindowId parent, std::wstring_view className) = 0;
    // The top-level windows, from the top of the z-order down.
    virtual std::vector<TWindowId> TopLevelWindows() = 0;
    virtual bool HasClass(TWindowId window, std::wstring_view className) = 0;
    // SpawnWorkerMessage to Progman, waiting a short while for it to be handled.
    virtual void AskForWorkerW(TWindowId progman) = 0;
};

enum class TDesktopTreeKind {
    ProgmanChild,   // Windows 11 24H2 and later: Progman holds the icons' window and a WorkerW child
    WorkerWTopLevel // before: a top-level WorkerW behind the one holding the icons
};

struct TDesktopPlacement {
    TDesktopTreeKind Kind;
    TWindowId Parent;
    // Our window goes directly below this sibling in z-order (the icons' window); 0 puts it at the top of the
    // parent's children, which only the old tree's empty WorkerW allows.
    TWindowId Below;
};

// None when the tree is not one of the two, among them Progman holding a WorkerW but no icons' window.
std::optional<TDesktopPlacement> FindDesktopPlacement(IDesktopWindows& windows);

} // namespace tessary::live
