// The package's bytes, named once for the writer (CompileUnit) and the readers (DecompileUnit, PackageEnd).
//
//   entry 0, entry 1, ... entry N-1      each entry's stored bytes, one after another from the package's first byte
//   size 0, stored size 0, ...           the directory: one pair of 32-bit values per entry, in entry order
//   size N-1, stored size N-1
//   N                                    the count of entries
//
// Every value is a signed 32-bit little-endian number; the whole package stays within 2^31 - 1 bytes. An entry is
// stored either as its bytes unchanged or as one zlib stream. The trailer does not say which: the layout that
// names the entries does (InstallerPackage.h for an installer, every entry for a project file), and an entry whose
// two sizes differ can only be compressed.
#pragma once

#include "core/Failure.h"
#include "core/Streams.h"

#include <cstdint>
#include <limits>
#include <vector>

namespace tessary {

inline constexpr std::int64_t MaxPackageSize = std::numeric_limits<std::int32_t>::max();
inline constexpr std::int64_t PackageCountBytes = 4;
inline constexpr std::int64_t PackagePairBytes = 8;

// The bytes the trailer of count entries takes.
constexpr std::int64_t PackageTrailerSize(std::int64_t count) {
    return PackagePairBytes * count + PackageCountBytes;
}

// How an entry's bytes are kept in the package. Compression is named by the layout, so that a new form is one more
// value here and one more case where an entry is read (CopyEntryTo) and written (AddStream).
enum class TEntryEncoding : std::uint8_t {
    Stored, // the bytes as they are
    Zlib,   // one zlib stream (78 DA), its Adler-32 checked when read
};

constexpr std::uint32_t ReadLe32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}
constexpr void WriteLe32(std::uint8_t* p, std::uint32_t v) {
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
    p[2] = std::uint8_t(v >> 16);
    p[3] = std::uint8_t(v >> 24);
}

struct TPackageDirectory {
    std::vector<std::int32_t> Sizes;       // bytes each entry gives
    std::vector<std::int32_t> StoredSizes; // bytes each entry takes in the package
    std::vector<std::int64_t> Offsets;     // where each entry begins
    std::int64_t DirectoryAt = 0;          // where the trailer begins
    std::int64_t StoredTotal = 0;          // the stored sizes summed

    std::int32_t Count() const { return static_cast<std::int32_t>(Sizes.size()); }
    // The stored entries and the trailer fill the bytes in front of the trailer exactly, with at least one entry:
    // the trailer describes a package and not whatever bytes happen to end a file.
    bool FillsExtent() const { return !Sizes.empty() && StoredTotal == DirectoryAt; }
};

// The trailer of the package that is the bytes [0, end) of source. A trailer that cannot describe the bytes in front
// of it fails with "Stream read error": too short, a count beyond the bytes, a negative size, stored sizes summing
// past 32 bits. The entries themselves are not read.
TResult<TPackageDirectory> ReadPackageDirectory(TStream& source, std::int64_t end);

// The trailer for entries of these sizes, appended to target.
TStatus WritePackageTrailer(TStream& target, const std::vector<std::int32_t>& sizes,
                            const std::vector<std::int32_t>& storedSizes);

} // namespace tessary
