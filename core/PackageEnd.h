// Where a package ends inside an installer: a code-signed installer carries the PE certificate table after it.
#pragma once

#include "core/Streams.h"

#include <cstdint>

namespace tessary {

struct TPackageExtent {
    std::int64_t End = 0; // the package is the bytes [0, End)
    bool Signed = false;  // a PE image whose certificate table follows the package
};
// Where the package inside an installer or project file ends: before the PE certificate table when the file is a PE
// image with one at its end, at the file's end otherwise.
TPackageExtent FindPackageExtent(TStream& file);

// True when the bytes [0, end) of file end in a package trailer that describes them exactly: at least one entry,
// no negative size, and the stored entries followed by the trailer fill the whole extent. Anything else (a program,
// a text, zeros) is no package.
bool PackageFillsExtent(TStream& file, std::int64_t end);

// The machine the installer program is built for: 32-bit x86, as the PE/COFF format numbers it.
inline constexpr std::uint16_t InstallerMachine = 0x014C;
// True when file is a Windows program (a PE image that is executable and no DLL, with a 32-bit optional header for
// the 32-bit machine) for that machine.
bool IsWindowsProgram(TStream& file, std::uint16_t machine);

// The installer program copied out of a signed installer still names the certificate table, which stayed behind
// at the end of the installer: such an entry, pointing past the end of image, is cleared together with the header
// checksum, so that the copy is a plain unsigned program. An image without one is left as it is.
TStatus DropStaleCertificateEntry(TStream& image);

} // namespace tessary
