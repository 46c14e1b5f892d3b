#include "core/DecompileUnit.h"

#include "core/Exceptions.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

namespace tessary {

namespace {
std::int32_t ReadInt32At(const std::vector<std::uint8_t>& b, std::int64_t offset) {
    std::uint32_t u = std::uint32_t(b[offset]) | (std::uint32_t(b[offset + 1]) << 8) |
                      (std::uint32_t(b[offset + 2]) << 16) | (std::uint32_t(b[offset + 3]) << 24);
    return static_cast<std::int32_t>(u);
}

struct TInflater {
    z_stream z{};
    TInflater() {
        if (inflateInit2(&z, 15) != Z_OK)
            throw EDecompressionError();
    }
    ~TInflater() { inflateEnd(&z); }
};
} // namespace

std::vector<std::uint8_t> ZInflate(const std::uint8_t* data, std::size_t length, std::int32_t size) {
    std::vector<std::uint8_t> out;
    if (size <= 0)
        return out;
    TInflater inf;
    inf.z.next_in = const_cast<Bytef*>(data);
    inf.z.avail_in = static_cast<uInt>(length);
    // Grow with what the stream really yields, so a false claim in the trailer costs nothing up front.
    const std::size_t target = static_cast<std::size_t>(size);
    while (out.size() < target) {
        std::size_t before = out.size();
        std::size_t step = std::min<std::size_t>(target - before, std::max<std::size_t>(before, 1 << 16));
        out.resize(before + step);
        inf.z.next_out = out.data() + before;
        inf.z.avail_out = static_cast<uInt>(step);
        int rc = inflate(&inf.z, Z_NO_FLUSH);
        out.resize(before + (step - inf.z.avail_out));
        if (rc == Z_DATA_ERROR || rc == Z_NEED_DICT || rc == Z_STREAM_ERROR || rc == Z_MEM_ERROR)
            throw EDecompressionError();
        if (out.size() >= target)
            break;
        if (rc == Z_STREAM_END || (rc == Z_BUF_ERROR && inf.z.avail_in == 0) || out.size() == before)
            throw EReadError();
    }
    return out;
}

void TDecompileStream::Decompile(TStream& source) {
    Decompile(source, source.Size());
}

void TDecompileStream::Decompile(TStream& source, std::int64_t end) {
    FPackage.Clear();
    FSizes.clear();
    FStoredSizes.clear();
    FCount = 0;
    if (end < 0 || end > source.Size() || end > std::numeric_limits<std::int32_t>::max())
        throw EReadError();
    source.SetPosition(0);
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(std::min<std::int64_t>(end, 1 << 20)));
    for (std::int64_t remaining = end; remaining > 0;) {
        const std::int64_t chunk = std::min<std::int64_t>(remaining, static_cast<std::int64_t>(buffer.size()));
        source.ReadBuffer(buffer.data(), chunk);
        FPackage.WriteBuffer(buffer.data(), chunk);
        remaining -= chunk;
    }

    const auto& b = FPackage.Bytes();
    const std::int64_t length = static_cast<std::int64_t>(b.size());
    if (length < 4)
        throw EReadError();
    const std::int32_t count = ReadInt32At(b, length - 4);
    if (count < 0 || count > (length - 4) / 8)
        throw EReadError();

    std::int64_t storedTotal = 0;
    for (std::int32_t i = 0; i < count; ++i) {
        std::int32_t size = ReadInt32At(b, length - 4 - 8 * std::int64_t(count - i));
        std::int32_t stored = ReadInt32At(b, length - 8 * std::int64_t(count - i));
        storedTotal += stored;
        if (size < 0 || stored < 0 || storedTotal > std::numeric_limits<std::int32_t>::max())
            throw EReadError();
        FSizes.push_back(size);
        FStoredSizes.push_back(stored);
    }
    FCount = count;
}

std::unique_ptr<TMemoryStream> TDecompileStream::GetStream(std::int32_t index, bool force) {
    auto result = std::make_unique<TMemoryStream>();
    if (index < 0)
        throw EListError(index);
    if (index >= FCount)
        return result;

    const std::size_t i = static_cast<std::size_t>(index);
    std::int64_t offset = 0;
    for (std::size_t k = 0; k < i; ++k)
        offset += FStoredSizes[k];
    const std::int32_t size = FSizes[i];
    const std::int32_t stored = FStoredSizes[i];
    if (offset + stored > FPackage.Size())
        throw EReadError();

    const std::uint8_t* bytes = FPackage.Bytes().data() + offset;
    if (size != stored || force) {
        std::vector<std::uint8_t> inflated = ZInflate(bytes, static_cast<std::size_t>(stored), size);
        result->WriteBuffer(inflated.data(), static_cast<std::int64_t>(inflated.size()));
    } else {
        result->WriteBuffer(bytes, stored);
    }
    return result;
}

} // namespace tessary
