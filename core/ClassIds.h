// The COM classes and interfaces the programs name, each spelt here once.
#pragma once

#include "core/Guid.h"

#include <string_view>

namespace tessary {

// The Shockwave Flash control, spelt as web pages name it in <object classid="clsid:...">.
inline constexpr std::string_view ShockwaveFlashClassText = "D27CDB6E-AE6D-11cf-96B8-444553540000";
inline constexpr TGuid CLSID_ShockwaveFlash = GuidFromText(ShockwaveFlashClassText);

// The shell's Active Desktop object and the interface through which the wallpaper is set.
inline constexpr TGuid CLSID_ActiveDesktop = GuidFromText("{75048700-EF1F-11D0-9888-006097DEACF9}");
inline constexpr TGuid IID_IActiveDesktop = GuidFromText("{F490EB00-1240-11D1-9888-006097DEACF9}");

} // namespace tessary
