#include "core/CompileUnit.h"

#include "core/Exceptions.h"
#include "core/PackageFormat.h"
#include "core/Parallel.h"
#include "core/WorkerThread.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <limits>
#include <string>

namespace tessary {

namespace {
constexpr std::int64_t MaxPackage = MaxPackageSize;
// Big enough that the restarts at block borders cost next to nothing, small enough for a lively progress bar.
constexpr std::int64_t Block = 1 << 20;
constexpr std::size_t DictionarySize = 32768;
constexpr int MaxThreads = 8;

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
    // The state as deflateInit2 left it, without giving back and taking again its quarter megabyte.
    z_stream& Reset() {
        if (deflateReset(&z) != Z_OK) {
            throw ECompressionError();
        }
        return z;
    }
};

constexpr std::size_t Sample = 16384;

// What one compressing thread keeps from block to block: its deflate states, reset for each block.
struct TCompressor {
    TDeflater Full{Z_BEST_COMPRESSION, Z_DEFAULT_STRATEGY};
    TDeflater Runs{Z_BEST_COMPRESSION, Z_RLE};
    TDeflater Sampler{Z_BEST_SPEED, Z_HUFFMAN_ONLY};
    std::vector<std::uint8_t> SampleOutput = std::vector<std::uint8_t>(Sample + 1024);

    // Compressed audio and video: byte values spread nearly evenly, so that even the byte frequencies save little.
    // Judged from samples of the block itself, so the choice, like the output, is the same on every run.
    bool NearlyIncompressible(const std::uint8_t* input, std::size_t size) {
        if (size < 4 * Sample) {
            return false;
        }
        std::size_t in = 0, out = 0;
        for (std::size_t part = 0; part < 4; ++part) {
            z_stream& z = Sampler.Reset();
            z.next_in = const_cast<Bytef*>(input + part * (size / 4));
            z.avail_in = Sample;
            z.next_out = SampleOutput.data();
            z.avail_out = static_cast<uInt>(SampleOutput.size());
            if (deflate(&z, Z_FINISH) != Z_STREAM_END) {
                return false;
            }
            in += Sample;
            out += z.total_out;
        }
        return out * 100 > in * 97;
    }
};

// One block of the ring: the 32 KiB of input in front of it, its input and its output, in buffers that are reused
// by the blocks that come after it.
struct TSlot {
    std::vector<std::uint8_t> Input; // DictionarySize bytes of room for the dictionary, then the block
    std::size_t DictionaryLength = 0;
    std::size_t InputLength = 0;
    std::vector<std::uint8_t> Output;
    std::size_t OutputLength = 0;
    uLong Adler = 1;
    bool Last = false;
    std::exception_ptr Error;
    TSemaphore Free{1};    // the writer is done with it: the reader may fill it
    TSemaphore Written{0}; // compressed (or failed): the writer may take it

    const std::uint8_t* Block() const { return Input.data() + DictionarySize; }
};

void CompressBlock(TSlot& b, TCompressor& c) {
    b.Adler = adler32(adler32(0, nullptr, 0), b.Block(), static_cast<uInt>(b.InputLength));
    // In such data string matching finds next to nothing and costs most of the time: only runs of one byte and
    // the byte frequencies are coded, at a third of the time of a full search and a few parts in a thousand more.
    const bool cheap = c.NearlyIncompressible(b.Block(), b.InputLength);
    z_stream& z = (cheap ? c.Runs : c.Full).Reset();
    if (b.DictionaryLength != 0 &&
        deflateSetDictionary(&z, b.Block() - b.DictionaryLength, static_cast<uInt>(b.DictionaryLength)) != Z_OK) {
        throw ECompressionError();
    }
    const std::size_t bound = deflateBound(&z, static_cast<uLong>(b.InputLength)) + 64;
    if (b.Output.size() < bound) {
        b.Output.resize(bound);
    }
    z.next_in = const_cast<Bytef*>(b.Block());
    z.avail_in = static_cast<uInt>(b.InputLength);
    std::size_t used = 0;
    for (;;) {
        z.next_out = b.Output.data() + used;
        z.avail_out = static_cast<uInt>(b.Output.size() - used);
        // Every block but the last ends on a byte boundary, so the next one's bits follow it directly.
        const int rc = deflate(&z, b.Last ? Z_FINISH : Z_SYNC_FLUSH);
        if (rc == Z_STREAM_ERROR) {
            throw ECompressionError();
        }
        used = b.Output.size() - z.avail_out;
        if (b.Last ? rc == Z_STREAM_END : (z.avail_in == 0 && z.avail_out != 0)) {
            break;
        }
        b.Output.resize(b.Output.size() * 2);
    }
    b.OutputLength = used;
}

int ThreadCount(int wanted, std::int64_t blocks) {
    const int threads = std::clamp(wanted > 0 ? wanted : ProcessorCount(), 1, MaxThreads);
    return static_cast<int>(std::min<std::int64_t>(threads, blocks));
}

// One zlib stream through a ring of blocks: a reader thread fills them, compressing threads work on them, and the
// caller writes them out in order, all at once, so that reading and writing overlap with the compressing and no
// buffer is allocated twice. The caller's thread alone touches the target and the callbacks.
class TDeflatePipeline {
public:
    TDeflatePipeline(TStream& source, std::int64_t size, int threads)
        : FSource(source), FSize(size), FBlocks(std::max<std::int64_t>(1, (size + Block - 1) / Block)),
          FThreads(ThreadCount(threads, FBlocks)) {
        // Two blocks per thread keep every thread busy while the writer holds one and the reader fills another.
        const std::int64_t slots = std::min<std::int64_t>(FBlocks, 2 * std::int64_t(FThreads) + 2);
        const std::size_t blockBytes = static_cast<std::size_t>(std::min(size, Block));
        for (std::int64_t k = 0; k < slots; ++k) {
            FRing.push_back(std::make_unique<TSlot>());
            FRing.back()->Input.resize(DictionarySize + blockBytes);
        }
    }
    ~TDeflatePipeline() { Stop(); }
    TDeflatePipeline(const TDeflatePipeline&) = delete;
    TDeflatePipeline& operator=(const TDeflatePipeline&) = delete;

    std::int64_t Blocks() const { return FBlocks; }

    // Starts the compressing threads and the reader; false when not even one of each could be started, and the
    // caller is to do the work itself with ReadInto and CompressBlock.
    bool Start() {
        for (int t = 0; t < FThreads; ++t) {
            try {
                FHelpers.push_back(std::make_unique<TWorkerThread>([this] { CompressAll(); }));
                ++FStarted;
            } catch (const std::exception&) {
                break; // the threads already running share the blocks
            }
        }
        if (FStarted != 0) {
            try {
                FHelpers.push_back(std::make_unique<TWorkerThread>([this] { ReadAll(); }));
                return true;
            } catch (const std::exception&) {
            }
        }
        // Nothing has been read yet: the caller may read.
        Stop();
        return false;
    }

    // The index-th block, once compressed; its slot goes back to the reader with Release.
    TSlot& Next(std::int64_t index) {
        TSlot& slot = SlotOf(index);
        slot.Written.Acquire();
        if (slot.Error) {
            std::rethrow_exception(slot.Error);
        }
        return slot;
    }
    void Release(TSlot& slot) { slot.Free.Release(); }

    // Fills the slot of the index-th block: the end of the block before as its dictionary, then the block.
    void ReadInto(std::int64_t index) {
        TSlot& slot = SlotOf(index);
        slot.DictionaryLength = 0;
        if (index > 0) {
            // Every block but the last is whole, and a block is longer than the dictionary.
            const TSlot& previous = SlotOf(index - 1);
            slot.DictionaryLength = DictionarySize;
            std::memcpy(slot.Input.data(), previous.Block() + previous.InputLength - DictionarySize, DictionarySize);
        }
        slot.InputLength = static_cast<std::size_t>(std::min(Block, FSize - index * Block));
        Check(FSource.ReadBuffer(slot.Input.data() + DictionarySize, static_cast<std::int64_t>(slot.InputLength)));
        slot.Last = index == FBlocks - 1;
        slot.Error = nullptr;
    }
    TSlot& SlotOf(std::int64_t index) { return *FRing[static_cast<std::size_t>(index % std::int64_t(FRing.size()))]; }

private:
    void ReadAll() {
        for (std::int64_t i = 0; i < FBlocks; ++i) {
            TSlot& slot = SlotOf(i);
            slot.Free.Acquire();
            if (FStopping) {
                return;
            }
            try {
                ReadInto(i);
            } catch (...) {
                // A compressing thread passes it on to the writer, which stops there.
                slot.Error = std::current_exception();
                FReady.Release();
                return;
            }
            FReady.Release();
        }
    }

    void CompressAll() {
        std::unique_ptr<TCompressor> compressor;
        for (;;) {
            FReady.Acquire();
            if (FStopping) {
                return;
            }
            TSlot& slot = SlotOf(FNext++);
            if (!slot.Error) {
                try {
                    if (!compressor) {
                        compressor = std::make_unique<TCompressor>();
                    }
                    CompressBlock(slot, *compressor);
                } catch (...) {
                    slot.Error = std::current_exception();
                }
            }
            slot.Written.Release();
        }
    }

    // Wakes every thread that waits and lets it end, then waits for them.
    void Stop() {
        FStopping = true;
        FReady.Release(FStarted);
        for (auto& slot : FRing) {
            slot->Free.Release();
        }
        FHelpers.clear();
    }

    TStream& FSource;
    const std::int64_t FSize;
    const std::int64_t FBlocks;
    const int FThreads;
    std::vector<std::unique_ptr<TSlot>> FRing;
    TSemaphore FReady{0}; // blocks read and not yet taken by a compressing thread
    std::atomic<std::int64_t> FNext{0};
    std::atomic<bool> FStopping{false};
    int FStarted = 0;
    std::vector<std::unique_ptr<TWorkerThread>> FHelpers; // last: they use everything above
};
} // namespace

std::int64_t DeflateStream(TStream& source, std::int64_t size, TStream& target, const TCompressOptions& options,
                           const std::function<void(std::int64_t consumed)>& onBlock) {
    TDeflatePipeline pipeline(source, size, options.Threads);
    const bool threaded = pipeline.Start();
    std::unique_ptr<TCompressor> compressor;

    const std::uint8_t header[2] = {0x78, 0xDA}; // deflate, 32 KiB window, best compression
    Check(target.WriteBuffer(header, 2));
    std::int64_t written = 2;
    uLong adler = adler32(0, nullptr, 0);
    std::int64_t consumed = 0;
    for (std::int64_t i = 0; i < pipeline.Blocks(); ++i) {
        TSlot* slot = nullptr;
        if (threaded) {
            slot = &pipeline.Next(i);
        } else {
            pipeline.ReadInto(i);
            slot = &pipeline.SlotOf(i);
            if (!compressor) {
                compressor = std::make_unique<TCompressor>();
            }
            CompressBlock(*slot, *compressor);
        }
        Check(target.WriteBuffer(slot->Output.data(), static_cast<std::int64_t>(slot->OutputLength)));
        written += static_cast<std::int64_t>(slot->OutputLength);
        adler = adler32_combine(adler, slot->Adler, static_cast<z_off_t>(slot->InputLength));
        consumed += static_cast<std::int64_t>(slot->InputLength);
        if (threaded) {
            pipeline.Release(*slot);
        }
        if (onBlock) {
            onBlock(consumed);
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
        return stored <= MaxPackage && FWritten + stored + PackageTrailerSize(std::int64_t(FCount) + 1) <= MaxPackage;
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
    Check(WritePackageTrailer(*FTarget, FSizes, FStoredSizes));
}

TMemoryStream& TCompileStream::Compile() {
    FPackage.Seek(0, TSeekOrigin::End);
    Finish();
    return FPackage;
}

} // namespace tessary
