// The live host's window owner: its windows are destroyed as they are, with no user data to clear first (the
// toolkit's own owner does that).
#pragma once

#include "core/HandlesWin32.h"

namespace tessary::live {

struct TWindowTraits {
    static HWND Invalid() { return nullptr; }
    static void Close(HWND h) { ::DestroyWindow(h); }
};

using TWindow = TUniqueHandle<HWND, TWindowTraits>;

} // namespace tessary::live
