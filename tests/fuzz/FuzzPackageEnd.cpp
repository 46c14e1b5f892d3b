// Any bytes as an installer that may be signed: the package's end is inside the file, an unsigned file's package
// is the whole file, and an extent the trailer fills exactly always decompiles.
#include "core/DecompileUnit.h"
#include "core/Exceptions.h"
#include "core/PackageEnd.h"

#include <cstddef>
#include <cstdint>

using namespace tessary;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TMemoryStream file(std::vector<std::uint8_t>(data, data + size));
    const TPackageExtent extent = FindPackageExtent(file);
    if (extent.End < 0 || extent.End > file.Size() || (!extent.Signed && extent.End != file.Size())) {
        __builtin_trap();
    }
    if (!PackageFillsExtent(file, extent.End)) {
        return 0;
    }
    TDecompileStream package;
    Check(package.Decompile(file, extent.End)); // a trailer that fills its extent is always readable
    if (package.Count() < 1) {
        __builtin_trap();
    }
    return 0;
}
