// The shell's Active Desktop object, reduced to the calls that read the wallpaper and make a page the wallpaper. The
// Windows edge is ActiveDesktopWin32.cpp; tests put a recording stand-in in its place.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace tessary {

// ApplyChanges flags: save, regenerate the desktop's HTML and refresh (all three), even when nothing changed.
inline constexpr std::uint32_t AD_APPLY_SAVE = 0x1;
inline constexpr std::uint32_t AD_APPLY_HTMLGEN = 0x2;
inline constexpr std::uint32_t AD_APPLY_REFRESH = 0x4;
inline constexpr std::uint32_t AD_APPLY_ALL = AD_APPLY_SAVE | AD_APPLY_HTMLGEN | AD_APPLY_REFRESH;
inline constexpr std::uint32_t AD_APPLY_FORCE = 0x8;

// COM result codes as the 32 bits come; negative means failure.
using THResult = std::int32_t;
inline constexpr bool Failed(THResult hr) {
    return hr < 0;
}

// One created object; destroying it releases its interfaces.
class IActiveDesktopObject {
public:
    virtual ~IActiveDesktopObject() = default;
    // path zero-terminated UTF-16.
    virtual THResult SetWallpaper(const std::u16string& path, std::uint32_t reserved) = 0;
    virtual THResult ApplyChanges(std::uint32_t flags) = 0;
    // The current wallpaper's path (empty: none), so that an uninstall can put it back.
    virtual THResult GetWallpaper(std::u16string& path) = 0;
};

struct TActiveDesktopCreation {
    // Of creating the object (in-process or local server, asking for IUnknown).
    THResult CreateResult = 0;
    // Null when creation failed or the object does not offer IActiveDesktop.
    std::unique_ptr<IActiveDesktopObject> Object;
};

class IActiveDesktopFactory {
public:
    virtual ~IActiveDesktopFactory() = default;
    virtual TActiveDesktopCreation Create() = 0;
    // The system's text for a result code.
    virtual std::string ErrorText(THResult hr) = 0;
};

// The Windows shell's object; only in the Windows build.
std::unique_ptr<IActiveDesktopFactory> NewActiveDesktopFactory();

} // namespace tessary
