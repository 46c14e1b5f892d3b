// Reads a package: the trailer from its end, then any entry by index, inflated straight from the package into its
// destination through fixed buffers, so that neither the package nor an entry need be held in memory.
#pragma once

#include "core/Streams.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tessary {

// How far the writing of one entry is: bytes written so far, out of the entry's size.
using TEntryProgress = std::function<void(std::int64_t done, std::int64_t total)>;

class TDecompileStream {
public:
    TDecompileStream() = default;
    TDecompileStream(const TDecompileStream&) = delete;
    TDecompileStream& operator=(const TDecompileStream&) = delete;

    // Takes the package as the first end bytes of source (the one-argument form: all of it) and reads its trailer.
    // The caller may close source afterwards: a file is kept open through a handle of the reader's own, any other
    // stream is copied. A trailer that cannot describe the bytes in front of it (too short, negative or
    // overflowing sizes) fails with "Stream read error".
    TStatus Decompile(TStream& source);
    TStatus Decompile(TStream& source, std::int64_t end);

    // Entry index as a new in-memory stream positioned at its end; for the small entries. An index at or past the
    // count gives an empty stream; a negative one fails with "List index out of bounds (%d)". The entry is inflated
    // when its two sizes differ or force is on.
    TResult<std::unique_ptr<TMemoryStream>> GetStream(std::int32_t index, bool force);
    // The same entry written to destination as it is inflated.
    TStatus CopyEntryTo(std::int32_t index, bool force, TStream& destination, const TEntryProgress& progress = {});
    // The same entry written to a file, whole or not at all: a damaged entry leaves no file and an old one as it was.
    TStatus SaveEntryToFile(std::int32_t index, bool force, const std::string& path,
                            const TEntryProgress& progress = {});

    // For callers that cannot do without an entry: a package that lacks it is damaged ("Stream read error").
    TStatus RequireEntry(std::int32_t index) const;

    std::int32_t Count() const { return FCount; }
    std::int32_t Size(std::int32_t index) const { return FSizes.at(static_cast<std::size_t>(index)); }
    std::int32_t StoredSize(std::int32_t index) const { return FStoredSizes.at(static_cast<std::size_t>(index)); }
    // Where entry index begins, counted from the package's first byte.
    std::int64_t Offset(std::int32_t index) const { return FOffsets.at(static_cast<std::size_t>(index)); }

private:
    std::unique_ptr<TStream> FSource;
    std::int64_t FEnd = 0;
    std::vector<std::int32_t> FSizes;
    std::vector<std::int32_t> FStoredSizes;
    std::vector<std::int64_t> FOffsets;
    std::int32_t FCount = 0;
};

// Inflates the zlib stream held in exactly the next stored bytes of source into destination. It is good only when
// it ends, its Adler-32 checked, exactly after size bytes of output and exactly at the end of the stored bytes.
// A damaged stream fails with "Error"; one that would give more or fewer bytes, ends early or late, or whose claim
// no stream of that many bytes could meet, fails with "Stream read error" before anything past the claim is written.
TStatus InflateEntry(TStream& source, std::int64_t stored, std::int64_t size, TStream& destination,
                     const TEntryProgress& progress = {});
// The same over bytes in memory.
TResult<std::vector<std::uint8_t>> ZInflate(const std::uint8_t* data, std::size_t length, std::int32_t size);

} // namespace tessary
