#include "core/DecompileUnit.h"

#include "core/Inflate.h"
#include "core/PackageFormat.h"

#include <algorithm>
#include <limits>
#include <memory>

namespace tessary {

namespace {
constexpr std::int64_t BufferSize = 1 << 18;
// Deflate cannot code more than 258 bytes in two bits, so a stream never inflates to more than 1032 times its
// length (plus its last block's few bytes): a claim beyond that is a lie, refused before any work is done.
constexpr std::int64_t MaxInflateRatio = 1032;

// Copies from the source's current position in pieces of at most BufferSize. A count of zero
// touches neither stream and makes no progress call.
TStatus CopyBytes(TStream& source, std::int64_t count, TStream& destination, const TEntryProgress& progress) {
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(std::min(count, BufferSize)));
    for (std::int64_t done = 0; done < count;) {
        const std::int64_t n = std::min<std::int64_t>(count - done, static_cast<std::int64_t>(buffer.size()));
        TESSARY_TRY(source.ReadBuffer(buffer.data(), n));
        TESSARY_TRY(destination.WriteBuffer(buffer.data(), n));
        done += n;
        if (progress) {
            progress(done, count);
        }
    }
    return {};
}
} // namespace

TStatus InflateEntry(TStream& source, std::int64_t stored, std::int64_t size, TStream& destination,
                     const TEntryProgress& progress) {
    // For example, 10 stored bytes may claim at most 10 * 1032 + 64 = 10384 bytes.
    if (size > stored * MaxInflateRatio + 64) {
        return ReadFailure();
    }
    const auto inf = std::make_unique<TInflater>();
    std::vector<std::uint8_t> in(static_cast<std::size_t>(std::clamp<std::int64_t>(stored, 1, BufferSize)));
    // One byte more than the claim, up to BufferSize, so a small entry gets a small buffer and a
    // claim of zero still has room for a surplus byte.
    std::vector<std::uint8_t> out(static_cast<std::size_t>(std::clamp<std::int64_t>(size + 1, 1, BufferSize)));
    const std::uint8_t* next = in.data();
    std::size_t available = 0;
    std::int64_t unread = stored;
    std::int64_t produced = 0;
    for (;;) {
        // Refilled only once the inflater has used up the previous piece, as next and available
        // carry the unused input from one round to the next.
        if (available == 0 && unread > 0) {
            const std::int64_t n = std::min<std::int64_t>(unread, static_cast<std::int64_t>(in.size()));
            TESSARY_TRY(source.ReadBuffer(in.data(), n));
            unread -= n;
            next = in.data();
            available = static_cast<std::size_t>(n);
        }
        // Room for one byte past the claim at most: a stream that runs on is caught at that byte.
        const std::int64_t room = std::min<std::int64_t>(size - produced + 1, static_cast<std::int64_t>(out.size()));
        std::uint8_t* to = out.data();
        std::size_t left = static_cast<std::size_t>(room);
        // The call moves next and available past the input it used and lowers left by the bytes it
        // wrote; the checks below rely on these updated values.
        const TInflater::TStep rc = inf->Inflate(next, available, to, left);
        if (rc == TInflater::TStep::Damaged) {
            return DecompressionFailure();
        }
        const std::int64_t got = room - static_cast<std::int64_t>(left);
        produced += got;
        // Tested before the write, so the destination never receives the surplus byte.
        if (produced > size) {
            return ReadFailure();
        }
        if (got > 0) {
            TESSARY_TRY(destination.WriteBuffer(out.data(), got));
            if (progress) {
                progress(produced, size);
            }
        }
        if (rc == TInflater::TStep::End) {
            // The stream must end at the claimed size and at the end of the stored bytes.
            if (produced != size || unread != 0 || available != 0) {
                return ReadFailure();
            }
            return {};
        }
        // The inflater wants more but every stored byte has been handed over: the stream is cut
        // short. Without this test the loop would go round for ever.
        if (rc == TInflater::TStep::NeedInput && unread == 0) {
            return ReadFailure();
        }
    }
}

TResult<std::vector<std::uint8_t>> ZInflate(const std::uint8_t* data, std::size_t length, std::int32_t size) {
    TMemoryStream source(std::vector<std::uint8_t>(data, data + length));
    TMemoryStream result;
    TESSARY_TRY(InflateEntry(source, static_cast<std::int64_t>(length), size, result));
    return result.Bytes();
}

TStatus TDecompileStream::Decompile(TStream& source) {
    return Decompile(source, source.Size());
}

// The old directory is dropped first and FCount is set last, so after a failure the object has no
// entries rather than a mixture of two packages.
TStatus TDecompileStream::Decompile(TStream& source, std::int64_t end) {
    FSource.reset();
    FEnd = 0;
    FSizes.clear();
    FStoredSizes.clear();
    FOffsets.clear();
    FCount = 0;
    if (end < 0 || end > source.Size()) {
        return ReadFailure();
    }
    if (end > MaxPackageSize) {
        return ReadFailure();
    }
    if (TFileStream* file = source.AsFileStream()) {
        auto duplicate = file->Duplicate();
        TESSARY_TRY(duplicate);
        FSource = std::move(duplicate).Value();
    } else {
        auto copy = std::make_unique<TMemoryStream>();
        // Copying starts at the first byte, wherever the caller left the position, so that offsets
        // in the copy match those in the package.
        source.SetPosition(0);
        TESSARY_TRY(CopyBytes(source, end, *copy, {}));
        FSource = std::move(copy);
    }
    auto directory = ReadPackageDirectory(*FSource, end);
    TESSARY_TRY(directory);
    FSizes = std::move(directory.Value().Sizes);
    FStoredSizes = std::move(directory.Value().StoredSizes);
    FOffsets = std::move(directory.Value().Offsets);
    FEnd = end;
    FCount = static_cast<std::int32_t>(FSizes.size());
    return {};
}

// Stricter than CopyEntryTo, which treats an index at or past the count as success with no output.
TStatus TDecompileStream::RequireEntry(std::int32_t index) const {
    if (index < 0 || index >= FCount) {
        return ReadFailure();
    }
    return {};
}

TStatus TDecompileStream::CopyEntryTo(std::int32_t index, bool force, TStream& destination,
                                      const TEntryProgress& progress) {
    if (index < 0) {
        return ListIndexFailure(index);
    }
    if (index >= FCount) {
        return {};
    }
    const std::size_t i = static_cast<std::size_t>(index);
    const std::int64_t size = FSizes[i];
    const std::int64_t stored = FStoredSizes[i];
    const std::int64_t offset = FOffsets[i];
    if (offset + stored > FEnd) {
        return ReadFailure();
    }
    // Nothing stored and nothing claimed: an empty entry, whatever its form.
    if (size == 0 && stored == 0) {
        return {};
    }
    FSource->SetPosition(offset);
    // Differing sizes, say 1000 claimed and 400 stored, mark an entry as compressed. Equal sizes
    // cannot show it, so a caller who knows the entry is a zlib stream passes force.
    if (size != stored || force) {
        return InflateEntry(*FSource, stored, size, destination, progress);
    }
    return CopyBytes(*FSource, stored, destination, progress);
}

TResult<std::unique_ptr<TMemoryStream>> TDecompileStream::GetStream(std::int32_t index, bool force) {
    auto result = std::make_unique<TMemoryStream>();
    TESSARY_TRY(CopyEntryTo(index, force, *result));
    return result;
}

// Commit is reached only after the whole entry was written; any earlier failure returns without
// it. An index at or past the count commits an empty file, so call RequireEntry first where the
// entry must exist.
TStatus TDecompileStream::SaveEntryToFile(std::int32_t index, bool force, const std::string& path,
                                          const TEntryProgress& progress) {
    TReplacingFile file(path);
    TESSARY_TRY(file.Status());
    TESSARY_TRY(CopyEntryTo(index, force, file, progress));
    return file.Commit();
}

} // namespace tessary
