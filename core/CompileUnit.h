// Builds a package in memory: entries one after another, then the directory trailer.
#pragma once

#include "core/Streams.h"

#include <cstdint>
#include <vector>

namespace tessary {

class TCompileStream {
public:
    TCompileStream() = default;
    TCompileStream(const TCompileStream&) = delete;
    TCompileStream& operator=(const TCompileStream&) = delete;

    // Appends the whole source, from its first byte, as one entry: a zlib stream (level 9) when compress is on,
    // the bytes unchanged otherwise. Refuses (EPackageLimit) what would not fit the package's 32-bit sizes.
    void AddStream(TStream& stream, bool compress);
    // Appends the trailer and returns the package; it stays owned by this object. Call once.
    TMemoryStream& Compile();

    std::int32_t Count() const { return FCount; }

private:
    TMemoryStream FPackage;
    std::vector<std::int32_t> FSizes;
    std::vector<std::int32_t> FStoredSizes;
    std::int32_t FCount = 0;
};

// zlib at best compression, 15 window bits, memory level 8, default strategy: the stream begins 78 DA.
std::vector<std::uint8_t> ZCompress(TStream& source);

} // namespace tessary
