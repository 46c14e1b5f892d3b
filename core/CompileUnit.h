// Builds a package: entries one after another, then the directory trailer. Entries are compressed from their source
// straight into the package's target through fixed buffers, in blocks spread over the processor's cores.
#pragma once

#include "core/Streams.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace tessary {

struct TCompressOptions {
    // Threads that compress blocks; 0 is one per core. The bytes written do not depend on it.
    int Threads = 0;
    // Bytes of all sources read so far; called between blocks.
    std::function<void(std::int64_t done)> Progress;
    // Polled between blocks; true ends the work with EAborted.
    std::function<bool()> StopRequested;
};

class TCompileStream {
public:
    // A package built in memory; Compile hands it out.
    TCompileStream();
    // A package written to target from its current position as the entries are added; Finish ends it.
    explicit TCompileStream(TStream& target, TCompressOptions options = {});
    TCompileStream(const TCompileStream&) = delete;
    TCompileStream& operator=(const TCompileStream&) = delete;

    // Appends the whole source, from its first byte, as one entry: a zlib stream (level 9) when compress is on,
    // the bytes unchanged otherwise. Refuses (EPackageLimit) what would not fit the package's 32-bit sizes.
    void AddStream(TStream& stream, bool compress);
    // In memory: appends the trailer and returns the package; it stays owned by this object. Call once.
    TMemoryStream& Compile();
    // Writing to a target: appends the trailer. Call once.
    void Finish();

    std::int32_t Count() const { return FCount; }

private:
    void CheckStop() const;

    TMemoryStream FPackage;
    TStream* FTarget;
    TCompressOptions FOptions;
    std::int64_t FWritten = 0;
    std::int64_t FSourceBytesDone = 0;
    std::vector<std::int32_t> FSizes;
    std::vector<std::int32_t> FStoredSizes;
    std::int32_t FCount = 0;
};

// One zlib stream (78 DA, deflate at level 9, Adler-32) of the next size bytes of source, written to target; returns
// its length. The input is cut into blocks that are compressed side by side, each primed with the 32 KiB of input
// before it and ended on a byte boundary, so the stream is the same whatever the number of threads. A block whose
// sample shows it to be nearly incompressible (compressed audio and video) is coded at the fast level, which there
// is both quicker and no larger. onBlock gets the bytes of source consumed after each block.
std::int64_t DeflateStream(TStream& source, std::int64_t size, TStream& target, const TCompressOptions& options,
                           const std::function<void(std::int64_t consumed)>& onBlock = {});

// The whole source as one such zlib stream, in memory.
std::vector<std::uint8_t> ZCompress(TStream& source);

} // namespace tessary
