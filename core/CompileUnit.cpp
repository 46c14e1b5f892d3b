#include "core/CompileUnit.h"

#include "core/Exceptions.h"

#include <zlib.h>

#include <limits>
#include <string>

namespace tessary {

namespace {
constexpr std::int64_t kMaxPackage = std::numeric_limits<std::int32_t>::max();

void WriteInt32(TStream& s, std::int32_t v) {
    std::uint32_t u = static_cast<std::uint32_t>(v);
    std::uint8_t b[4] = {std::uint8_t(u), std::uint8_t(u >> 8), std::uint8_t(u >> 16), std::uint8_t(u >> 24)};
    s.WriteBuffer(b, 4);
}

[[noreturn]] void TooLarge() {
    throw EPackageLimit("The package would be larger than " + std::to_string(kMaxPackage) +
                        " bytes, the most its 32-bit sizes can describe");
}

struct TDeflater {
    z_stream z{};
    TDeflater() {
        if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
            throw ECompressionError();
    }
    ~TDeflater() { deflateEnd(&z); }
};
} // namespace

std::vector<std::uint8_t> ZCompress(TStream& source) {
    source.SetPosition(0);
    std::int64_t remaining = source.Size();
    TDeflater d;
    std::vector<std::uint8_t> out;
    std::vector<std::uint8_t> in(static_cast<std::size_t>(std::min<std::int64_t>(remaining, 1 << 20)));
    std::uint8_t chunk[1 << 16];
    int flush = Z_NO_FLUSH;
    do {
        if (d.z.avail_in == 0 && flush != Z_FINISH) {
            std::int64_t n = std::min<std::int64_t>(remaining, static_cast<std::int64_t>(in.size()));
            source.ReadBuffer(in.data(), n);
            remaining -= n;
            d.z.next_in = in.data();
            d.z.avail_in = static_cast<uInt>(n);
            flush = remaining == 0 ? Z_FINISH : Z_NO_FLUSH;
        }
        d.z.next_out = chunk;
        d.z.avail_out = sizeof chunk;
        int rc = deflate(&d.z, flush);
        if (rc == Z_STREAM_ERROR)
            throw ECompressionError();
        out.insert(out.end(), chunk, chunk + (sizeof chunk - d.z.avail_out));
        if (static_cast<std::int64_t>(out.size()) > kMaxPackage)
            TooLarge();
        if (rc == Z_STREAM_END)
            break;
    } while (true);
    return out;
}

void TCompileStream::AddStream(TStream& stream, bool compress) {
    const std::int64_t size = stream.Size();
    // The trailer grows by one pair for this entry; the count and every size must stay within 32 bits.
    auto fits = [&](std::int64_t stored) {
        return stored <= kMaxPackage && FPackage.Size() + stored + 8 * (std::int64_t(FCount) + 1) + 4 <= kMaxPackage;
    };
    if (size > kMaxPackage || (!compress && !fits(size)))
        TooLarge();

    TMemoryStream temporary;
    if (compress) {
        std::vector<std::uint8_t> z = ZCompress(stream);
        if (!fits(static_cast<std::int64_t>(z.size())))
            TooLarge();
        temporary.WriteBuffer(z.data(), static_cast<std::int64_t>(z.size()));
    } else {
        temporary.CopyFrom(stream);
    }

    FPackage.Seek(0, TSeekOrigin::End);
    FPackage.WriteBuffer(temporary.Bytes().data(), temporary.Size());
    FSizes.push_back(static_cast<std::int32_t>(size));
    FStoredSizes.push_back(static_cast<std::int32_t>(temporary.Size()));
    ++FCount;
}

TMemoryStream& TCompileStream::Compile() {
    FPackage.Seek(0, TSeekOrigin::End);
    for (std::int32_t i = 0; i < FCount; ++i) {
        WriteInt32(FPackage, FSizes[static_cast<std::size_t>(i)]);
        WriteInt32(FPackage, FStoredSizes[static_cast<std::size_t>(i)]);
    }
    WriteInt32(FPackage, FCount);
    return FPackage;
}

} // namespace tessary
