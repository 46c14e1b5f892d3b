#include "core/CompileUnit.h"

#include "core/Exceptions.h"
#include "core/Parallel.h"

#include <zlib.h>

#include <algorithm>
#include <exception>
#include <limits>
#include <string>

namespace tessary {

namespace {
constexpr std::int64_t MaxPackage = std::numeric_limits<std::int32_t>::max();
// Big enough that the restarts at block borders cost next to nothing, small enough for a lively progress bar.
constexpr std::int64_t Block = 1 << 20;
constexpr std::size_t DictionarySize = 32768;
constexpr int MaxThreads = 8;

void WriteInt32(TStream& s, std::int32_t v) {
    std::uint32_t u = static_cast<std::uint32_t>(v);
    std::uint8_t b[4] = {std::uint8_t(u), std::uint8_t(u >> 8), std::uint8_t(u >> 16), std::uint8_t(u >> 24)};
    Check(s.WriteBuffer(b, 4));
}

[[noreturn]] void TooLarge() {
    throw EPackageLimit("The package would be larger than " + std::to_string(MaxPackage) +
                        " bytes, the most its 32-bit sizes can describe");
}

struct TDeflater {
    z_stream z{};
    TDeflater(int level, int strategy) {
        if (deflateInit2(&z, level, Z_DEFLATED, -15, 8, strategy) != Z_OK) {
            throw ECompressionError();
        }
    }
    ~TDeflater() { deflateEnd(&z); }
    TDeflater(const TDeflater&) = delete;
    TDeflater& operator=(const TDeflater&) = delete;
};

struct TBlock {
    std::vector<std::uint8_t> Dictionary; // the 32 KiB of input in front of the block
    std::vector<std::uint8_t> Input;
    std::vector<std::uint8_t> Output;
    uLong Adler = 1;
    bool Last = false;
    std::exception_ptr Error;
};

// Compressed audio and video: byte values spread nearly evenly, so that even the byte frequencies save little.
// Judged from samples of the block itself, so the choice, like the output, is the same on every run.
bool NearlyIncompressible(const std::vector<std::uint8_t>& input) {
    constexpr std::size_t Sample = 16384;
    if (input.size() < 4 * Sample) {
        return false;
    }
    std::size_t in = 0, out = 0;
    std::vector<std::uint8_t> buffer(Sample + 1024);
    for (std::size_t part = 0; part < 4; ++part) {
        TDeflater d(Z_BEST_SPEED, Z_HUFFMAN_ONLY);
        d.z.next_in = const_cast<Bytef*>(input.data() + part * (input.size() / 4));
        d.z.avail_in = Sample;
        d.z.next_out = buffer.data();
        d.z.avail_out = static_cast<uInt>(buffer.size());
        if (deflate(&d.z, Z_FINISH) != Z_STREAM_END) {
            return false;
        }
        in += Sample;
        out += d.z.total_out;
    }
    return out * 100 > in * 97;
}

void CompressBlock(TBlock& b) {
    b.Adler = adler32(adler32(0, nullptr, 0), b.Input.data(), static_cast<uInt>(b.Input.size()));
    // In such data string matching finds next to nothing and costs most of the time: only runs of one byte and
    // the byte frequencies are coded, at a third of the time of a full search and a few parts in a thousand more.
    const bool cheap = NearlyIncompressible(b.Input);
    TDeflater d(Z_BEST_COMPRESSION, cheap ? Z_RLE : Z_DEFAULT_STRATEGY);
    if (!b.Dictionary.empty() &&
        deflateSetDictionary(&d.z, b.Dictionary.data(), static_cast<uInt>(b.Dictionary.size())) != Z_OK) {
        throw ECompressionError();
    }
    b.Output.resize(deflateBound(&d.z, static_cast<uLong>(b.Input.size())) + 64);
    d.z.next_in = b.Input.data();
    d.z.avail_in = static_cast<uInt>(b.Input.size());
    std::size_t used = 0;
    for (;;) {
        d.z.next_out = b.Output.data() + used;
        d.z.avail_out = static_cast<uInt>(b.Output.size() - used);
        // Every block but the last ends on a byte boundary, so the next one's bits follow it directly.
        const int rc = deflate(&d.z, b.Last ? Z_FINISH : Z_SYNC_FLUSH);
        if (rc == Z_STREAM_ERROR) {
            throw ECompressionError();
        }
        used = b.Output.size() - d.z.avail_out;
        if (b.Last ? rc == Z_STREAM_END : (d.z.avail_in == 0 && d.z.avail_out != 0)) {
            break;
        }
        b.Output.resize(b.Output.size() * 2);
    }
    b.Output.resize(used);
}

int ThreadCount(const TCompressOptions& options, std::int64_t blocks) {
    const int threads = std::clamp(options.Threads > 0 ? options.Threads : ProcessorCount(), 1, MaxThreads);
    return static_cast<int>(std::min<std::int64_t>(threads, blocks));
}
} // namespace

std::int64_t DeflateStream(TStream& source, std::int64_t size, TStream& target, const TCompressOptions& options,
                           const std::function<void(std::int64_t consumed)>& onBlock) {
    const std::int64_t blocks = std::max<std::int64_t>(1, (size + Block - 1) / Block);
    const int threads = ThreadCount(options, blocks);
    // Blocks are read, compressed side by side and written out a batch at a time; a few per thread even out the
    // blocks that take longer than others, and memory stays at a few blocks per thread.
    const std::int64_t batch = threads == 1 ? 1 : 3 * std::int64_t(threads);
    std::vector<TBlock> ring(static_cast<std::size_t>(batch));

    const std::uint8_t header[2] = {0x78, 0xDA}; // deflate, 32 KiB window, best compression
    Check(target.WriteBuffer(header, 2));
    std::int64_t written = 2;
    uLong adler = adler32(0, nullptr, 0);
    std::vector<std::uint8_t> tail; // the last 32 KiB read
    std::int64_t consumed = 0;
    for (std::int64_t first = 0; first < blocks; first += batch) {
        const std::int64_t count = std::min(batch, blocks - first);
        for (std::int64_t k = 0; k < count; ++k) {
            TBlock& b = ring[static_cast<std::size_t>(k)];
            const std::int64_t n = std::min(Block, size - (first + k) * Block);
            b.Input.resize(static_cast<std::size_t>(n));
            Check(source.ReadBuffer(b.Input.data(), n));
            b.Dictionary = tail;
            tail.insert(tail.end(), b.Input.end() - std::min<std::int64_t>(n, DictionarySize), b.Input.end());
            if (tail.size() > DictionarySize) {
                tail.erase(tail.begin(), tail.end() - DictionarySize);
            }
            b.Last = first + k == blocks - 1;
            b.Error = nullptr;
        }
        RunParallel(static_cast<std::size_t>(count), threads, [&](std::size_t k) {
            try {
                CompressBlock(ring[k]);
            } catch (...) {
                ring[k].Error = std::current_exception();
            }
        });
        for (std::int64_t k = 0; k < count; ++k) {
            TBlock& b = ring[static_cast<std::size_t>(k)];
            if (b.Error) {
                std::rethrow_exception(b.Error);
            }
            Check(target.WriteBuffer(b.Output.data(), static_cast<std::int64_t>(b.Output.size())));
            written += static_cast<std::int64_t>(b.Output.size());
            adler = adler32_combine(adler, b.Adler, static_cast<z_off_t>(b.Input.size()));
            consumed += static_cast<std::int64_t>(b.Input.size());
            if (onBlock) {
                onBlock(consumed);
            }
        }
    }
    const std::uint8_t trailer[4] = {std::uint8_t(adler >> 24), std::uint8_t(adler >> 16), std::uint8_t(adler >> 8),
                                     std::uint8_t(adler)};
    Check(target.WriteBuffer(trailer, 4));
    return written + 4;
}

std::vector<std::uint8_t> ZCompress(TStream& source) {
    source.SetPosition(0);
    TMemoryStream out;
    TCompressOptions options;
    options.Threads = 1;
    DeflateStream(source, source.Size(), out, options);
    return out.Bytes();
}

TCompileStream::TCompileStream() : FTarget(&FPackage) {}

TCompileStream::TCompileStream(TStream& target, TCompressOptions options)
    : FTarget(&target), FOptions(std::move(options)) {}

void TCompileStream::CheckStop() const {
    if (FOptions.StopRequested && FOptions.StopRequested()) {
        throw EAborted();
    }
}

void TCompileStream::AddStream(TStream& stream, bool compress) {
    const std::int64_t size = stream.Size();
    // The trailer grows by one pair for this entry; the count and every size must stay within 32 bits.
    auto fits = [&](std::int64_t stored) {
        return stored <= MaxPackage && FWritten + stored + 8 * (std::int64_t(FCount) + 1) + 4 <= MaxPackage;
    };
    if (size > MaxPackage || (!compress && !fits(size))) {
        TooLarge();
    }
    CheckStop();

    const std::int64_t base = FSourceBytesDone;
    auto advance = [&](std::int64_t consumed) {
        FSourceBytesDone = base + consumed;
        if (FOptions.Progress) {
            FOptions.Progress(FSourceBytesDone);
        }
        CheckStop();
    };
    stream.SetPosition(0);
    std::int64_t stored = 0;
    if (compress) {
        stored = DeflateStream(stream, size, *FTarget, FOptions, advance);
        if (!fits(stored)) {
            TooLarge();
        }
    } else {
        std::vector<std::uint8_t> buffer(static_cast<std::size_t>(std::min<std::int64_t>(size, Block)));
        while (stored < size) {
            const std::int64_t n = std::min<std::int64_t>(size - stored, Block);
            Check(stream.ReadBuffer(buffer.data(), n));
            Check(FTarget->WriteBuffer(buffer.data(), n));
            stored += n;
            advance(stored);
        }
    }
    FWritten += stored;
    FSizes.push_back(static_cast<std::int32_t>(size));
    FStoredSizes.push_back(static_cast<std::int32_t>(stored));
    ++FCount;
}

void TCompileStream::Finish() {
    for (std::int32_t i = 0; i < FCount; ++i) {
        WriteInt32(*FTarget, FSizes[static_cast<std::size_t>(i)]);
        WriteInt32(*FTarget, FStoredSizes[static_cast<std::size_t>(i)]);
    }
    WriteInt32(*FTarget, FCount);
}

TMemoryStream& TCompileStream::Compile() {
    FPackage.Seek(0, TSeekOrigin::End);
    Finish();
    return FPackage;
}

} // namespace tessary
