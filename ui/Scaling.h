// Forms are laid out for a 96-dpi screen; on a denser screen the window backend scales that layout by the window's
// dpi, here, in one place.
#pragma once

#include "ui/Controls.h"

namespace tessary {

// The density that forms are laid out for: one pixel of the layout is one pixel on such a screen.
inline constexpr int DesignDpi = 96;

// value × dpi / 96, to the nearest whole pixel with halves rounded away from zero, as the system's MulDiv rounds.
int ScaleValue(int value, int dpi);

// Scales the four edges, not the size, so that rectangles that touch or keep apart at 96 dpi still touch or keep
// apart at any dpi, and one that lies inside another still does.
TRect ScaleRect(const TRect& rect, int dpi);

// Where the control lies in its form's client area at 96 dpi; a sheet takes its page control's sheet area, the form
// its own client area at 0, 0.
TRect FormRect(const TControl& control);

// Where the control lies, at the dpi, in the client area of one of its ancestors (or of itself): both are scaled in
// form coordinates first, so that a control keeps inside its parent whatever the rounding.
TRect ScaledRect(const TControl& control, const TControl& within, int dpi);

// The widest, at the dpi, that a one-line label may be drawn to show a caption wider than its box: up to the nearest
// visible sibling beside it on its right, and no nearer to its parent's right edge than it is to the left one. Never
// less than its own scaled width.
int LabelRoom(const TControl& label, int dpi);

} // namespace tessary
