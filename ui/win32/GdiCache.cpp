/*
 * Gives every caller the same cache, made at first use.
 */
#include "ui/win32/GdiCache.h"

namespace tessary::win32 {

TGdiCache& Gdi() {
    static TGdiCache cache;
    return cache;
}

} // namespace tessary::win32
