// zlib's inflate names crc32 for the gzip streams it can read, and the library's crc32 comes in one piece with its
// 5 KB of tables and its combining code. This program inflates only zlib streams (its package's entries, its side
// picture), which check with adler32 and never reach crc32. Defined here, the linker takes this small one instead;
// it gives the same values should anything ever call it.
#include "installer/Crc32.h"

#include <zlib.h>

extern "C" uLong ZEXPORT crc32(uLong crc, const Bytef* buf, uInt len) {
    // zlib's own answers the start value for a null buffer.
    return buf ? tessary::BitwiseCrc32(static_cast<std::uint32_t>(crc), buf, len) : 0;
}
