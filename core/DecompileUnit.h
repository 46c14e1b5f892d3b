// Reads a package: the whole of it in memory, the trailer from its end, any entry by index.
#pragma once

#include "core/Streams.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace tessary {

class TDecompileStream {
public:
    TDecompileStream() = default;
    TDecompileStream(const TDecompileStream&) = delete;
    TDecompileStream& operator=(const TDecompileStream&) = delete;

    // Copies the whole source from its first byte and reads the trailer. A trailer that cannot describe the
    // bytes in front of it (too short, negative or overflowing sizes) fails with "Stream read error".
    void Decompile(TStream& source);
    // The same for the package that is the first end bytes of source (see FindPackageExtent); what follows is
    // not read.
    void Decompile(TStream& source, std::int64_t end);
    // Entry index as a new stream positioned at its end. An index at or past the count gives an empty stream;
    // a negative one fails with "List index out of bounds (%d)". The entry is inflated when its two sizes
    // differ or force is on.
    std::unique_ptr<TMemoryStream> GetStream(std::int32_t index, bool force);

    std::int32_t Count() const { return FCount; }
    std::int32_t Size(std::int32_t index) const { return FSizes.at(static_cast<std::size_t>(index)); }
    std::int32_t StoredSize(std::int32_t index) const { return FStoredSizes.at(static_cast<std::size_t>(index)); }

private:
    TMemoryStream FPackage;
    std::vector<std::int32_t> FSizes;
    std::vector<std::int32_t> FStoredSizes;
    std::int32_t FCount = 0;
};

// Inflates a zlib stream until exactly size bytes came out; fails with "Error" for a damaged stream and with
// "Stream read error" when input or stream ends first. Memory grows with the output actually produced.
std::vector<std::uint8_t> ZInflate(const std::uint8_t* data, std::size_t length, std::int32_t size);

} // namespace tessary
