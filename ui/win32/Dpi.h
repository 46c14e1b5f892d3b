// The dpi a window is shown at, and its frame measured at that dpi, through the functions of user32 that newer systems
// have.
#pragma once

#include "ui/win32/Peer.h"

namespace tessary::win32 {

// WM_DPICHANGED, which older headers lack.
constexpr UINT DpiChangedMessage = 0x02E0;

// The dpi that a window is shown at: the monitor's for a per-monitor aware program, else the system's.
int WindowDpi(HWND window);
// The window rectangle around a client rectangle, with frame and menu bar as they are drawn at the dpi.
void AdjustForDpi(RECT& rect, DWORD style, bool menu, DWORD exStyle, int dpi);

} // namespace tessary::win32
