// The movies a wallpaper plays, one row per format: how a file is known (its extension and its first bytes), what it
// is called once installed, whether it needs the player files beside it, how the maker's open dialog offers it,
// which form of the wallpaper page plays it and which reader tells its header. A new format is one more row here, a
// page form (installer/WallpaperPage.cpp) and a header reader (maker/preview/MovieInfo.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tessary {

class TProject;

// The two forms of the wallpaper page: the movie in an object/embed pair, or the player movie driven by its script.
enum class TWallpaperPageForm : std::uint8_t { FlashObject, VideoPlayer };
// Which reader tells what a file's header says.
enum class TMovieHeaderForm : std::uint8_t { Swf, Flv };

struct TMovieKind {
    const char* Name;          // "Flash movie": as the maker tells it
    const char* Extension;     // ".swf", lower case
    std::string_view Signatures; // the file begins with one of these three-byte signatures, one after another
    std::size_t HeaderBytes;   // no file of the format is shorter
    const char* InstalledName; // the movie's name in the wallpaper's folder
    bool NeedsPlayerFiles;     // FLVPlayer.swf and swfobject.js are packed and installed beside it
    const char* FilterName;    // its line in the maker's open dialog
    TWallpaperPageForm Page;
    TMovieHeaderForm Header;
};

inline constexpr TMovieKind MovieKinds[] = {
    {"Flash movie", ".swf", "FWSCWSZWS", 8, "Wallpaper.swf", false, "Flash Movies", TWallpaperPageForm::FlashObject,
     TMovieHeaderForm::Swf},
    {"Flash video", ".flv", "FLV", 9, "Wallpaper.flv", true, "Flash Videos", TWallpaperPageForm::VideoPlayer,
     TMovieHeaderForm::Flv},
};
inline constexpr std::size_t SignatureBytes = 3;

// The kind a path names by its extension, in any letter case; none for another extension.
const TMovieKind* MovieKindNamed(std::string_view path);
// The same, where any other name is taken as a Flash movie, as it always
// was: the content check below is what refuses a file that is no movie.
const TMovieKind& MovieKindOf(std::string_view path);
// The kind of the project's movie (a project without one: a Flash movie).
const TMovieKind& MovieKindOf(const TProject& project);

// The kind whose signature the first bytes carry; none when they are no movie of ours.
const TMovieKind* MovieKindOfContent(const std::uint8_t* head, std::size_t size);
// "All Flash Files|*.swf;*.flv|Flash Movies|*.swf|Flash Videos|*.flv"
std::string MovieOpenDialogFilter();
// The check in front of every generation, the maker's and tessary-build's: the file must begin as a movie of the
// kind its name says. The message when it does not; none when it does or cannot be read (the generation reports that
// with the system's reason).
std::optional<std::string> MovieContentProblem(const std::string& path);

} // namespace tessary
