/*
 * Reads and writes the trailer that closes a package. Because the count stands last, reading
 * starts from the end: the count tells where the directory begins, and the pairs are then read
 * forwards while their stored sizes are summed into offsets. Writing lays out the same bytes in
 * memory first, and both sides take the trailer's length from PackageTrailerSize, so a change of
 * layout has to be made in both.
 */
#include "core/PackageFormat.h"

#include <algorithm>

namespace tessary {

TResult<TPackageDirectory> ReadPackageDirectory(TStream& source, std::int64_t end) {
    std::uint8_t count[PackageCountBytes];
    if (end < PackageCountBytes || source.Seek(end - PackageCountBytes, TSeekOrigin::Begin) != end - PackageCountBytes ||
        source.Read(count, PackageCountBytes) != PackageCountBytes) {
        return ReadFailure();
    }
    const std::int64_t n = static_cast<std::int32_t>(ReadLe32(count));
    // This bound keeps DirectoryAt from going negative. With end 128 at most (128 - 4) / 8 = 15
    // entries pass, and a count of 2 puts the directory at 128 - 20 = 108.
    if (n < 0 || n > (end - PackageCountBytes) / PackagePairBytes) {
        return ReadFailure();
    }
    TPackageDirectory directory;
    directory.DirectoryAt = end - PackageTrailerSize(n);
    directory.Sizes.reserve(static_cast<std::size_t>(n));
    directory.StoredSizes.reserve(static_cast<std::size_t>(n));
    directory.Offsets.reserve(static_cast<std::size_t>(n));
    source.SetPosition(directory.DirectoryAt);
    // Read in blocks: the count of any file's last four bytes is believed only as far as the file has bytes.
    std::vector<std::uint8_t> block;
    for (std::int64_t done = 0; done < n;) {
        const std::int64_t pairs = std::min<std::int64_t>(n - done, 8192);
        block.resize(static_cast<std::size_t>(PackagePairBytes * pairs));
        if (source.Read(block.data(), PackagePairBytes * pairs) != PackagePairBytes * pairs) {
            return ReadFailure();
        }
        for (std::int64_t i = 0; i < pairs; ++i) {
            const std::int32_t size = static_cast<std::int32_t>(ReadLe32(block.data() + PackagePairBytes * i));
            const std::int32_t stored = static_cast<std::int32_t>(ReadLe32(block.data() + PackagePairBytes * i + 4));
            // The sum is made in 64 bits, so it is compared with the limit before it could wrap.
            if (size < 0 || stored < 0 || directory.StoredTotal + stored > MaxPackageSize) {
                return ReadFailure();
            }
            directory.Sizes.push_back(size);
            directory.StoredSizes.push_back(stored);
            // An entry begins where the ones before it end, so the offset is taken before the
            // total grows: stored sizes 10 and 20 give offsets 0 and 10 and a total of 30.
            directory.Offsets.push_back(directory.StoredTotal);
            directory.StoredTotal += stored;
        }
        done += pairs;
    }
    return directory;
}

// Both vectors must be equally long, since the length of sizes also governs the reads from
// storedSizes.
TStatus WritePackageTrailer(TStream& target, const std::vector<std::int32_t>& sizes,
                            const std::vector<std::int32_t>& storedSizes) {
    std::vector<std::uint8_t> trailer(static_cast<std::size_t>(PackageTrailerSize(std::int64_t(sizes.size()))));
    std::uint8_t* at = trailer.data();
    for (std::size_t i = 0; i < sizes.size(); ++i, at += PackagePairBytes) {
        WriteLe32(at, static_cast<std::uint32_t>(sizes[i]));
        WriteLe32(at + 4, static_cast<std::uint32_t>(storedSizes[i]));
    }
    // The loop has left at just past the last pair, on the four bytes kept for the count.
    WriteLe32(at, static_cast<std::uint32_t>(sizes.size()));
    return target.WriteBuffer(trailer.data(), static_cast<std::int64_t>(trailer.size()));
}

} // namespace tessary
