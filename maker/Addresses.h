// The web addresses the maker opens.
#pragma once

namespace tessary {

// The program's home page, on the maker's web site.
inline constexpr const char* HomePageAddress = "http://www.quorvex.example/tessary/";
// The maker's web site, shown in the About box.
inline constexpr const char* MakerWebSiteAddress = "http://www.quorvex.example/";

} // namespace tessary
