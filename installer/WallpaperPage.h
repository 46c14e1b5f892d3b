// The wallpaper page: an HTML file that fills the desktop with the movie over the background colour, with an
// optional linked text in the lower right corner. It names the movie and player files by bare relative names, so it
// only works beside them in the wallpaper folder.
#pragma once

#include "core/Colors.h"
#include "core/StringList.h"

#include <string>
#include <string_view>

namespace tessary {

class TProject;
struct TMovieKind;

// Where a browser fetches the Flash Player control from when it is missing: scheme and host. The path and the
// version fragment after it are fixed.
inline constexpr const char* FlashCabinetHost = "https://fpdownload.macromedia.com";
inline constexpr const char* FlashCabinetPath = "/pub/shockwave/cabs/flash/swflash.cab";

// Six upper-case hex digits red, green, blue from the three low bytes; a system colour is not resolved.
std::string ColorToHtmlHex(TColor color);
// Every occurrence of search, scanning from the left, without rescanning what was inserted.
std::string ReplaceAll(std::string_view text, std::string_view search, std::string_view replacement);

// The page's lines for the project, in the form the movie's kind plays in (the object/embed pair or the player
// script). Title, URL and overlay text go in as they are stored: the maker's user wrote them as HTML.
TStringList BuildWallpaperPage(const TProject& project, const TMovieKind& kind);

} // namespace tessary
