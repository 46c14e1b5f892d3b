// Our inflater against zlib's deflate: every level and strategy, the sizes around its window, streams of blocks
// joined as the package writer joins them, input and output handed over a byte at a time, and damaged streams of
// every kind zlib refuses, built bit by bit.
#include "core/Inflate.h"
#include "core/CompileUnit.h"
#include "core/Streams.h"

#include "support/Bytes.h"
#include "support/DeflateBits.h"
#include "support/InflateInPieces.h"
#include "support/Timing.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <string>

using namespace tessary;
using namespace tessary::test;

namespace {
using TStep = TInflater::TStep;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool Instrumented = true; // our code is, zlib is not: no fair race
#else
constexpr bool Instrumented = false;
#endif

Bytes Random(std::size_t n, std::uint32_t seed) {
    Bytes r(n);
    for (auto& b : r) {
        seed = seed * 1103515245u + 12345u;
        b = static_cast<std::uint8_t>(seed >> 16);
    }
    return r;
}

// Words from a small vocabulary with punctuation and numbers: matches of every length and distance.
Bytes Text(std::size_t n, std::uint32_t seed) {
    static const char* const words[] = {"wallpaper", "the",     "movie", "installer", "of",     "a",
                                        "desktop",   "flash",   "video", "picture",   "window", "and",
                                        "to",        "package", "is",    "entry"};
    Bytes r;
    r.reserve(n + 16);
    while (r.size() < n) {
        seed = seed * 1103515245u + 12345u;
        const std::string w = words[(seed >> 16) % 16];
        r.insert(r.end(), w.begin(), w.end());
        const unsigned k = (seed >> 8) % 23;
        r.push_back(k == 0 ? '\n' : k == 1 ? ',' : k == 2 ? static_cast<char>('0' + (seed >> 24) % 10) : ' ');
    }
    r.resize(n);
    return r;
}

Bytes Deflate(const Bytes& data, int level, int strategy) {
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, level, Z_DEFLATED, 15, 9, strategy), Z_OK);
    Bytes out(deflateBound(&z, static_cast<uLong>(data.size())) + 16);
    z.next_in = const_cast<Bytef*>(data.data());
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// Whole input and room for 64 KiB at a time unless told otherwise.
TInflated Inflate(const Bytes& z, std::size_t inStep = SIZE_MAX, std::size_t outStep = 1 << 16) {
    return InflateInPieces(z, inStep, outStep);
}

} // namespace

// Every level and strategy of zlib's deflate, on text and noise, around the window's size: whole, and a byte at a
// time each way.
TEST(Inflate, ReadsWhatZlibWrites) {
    const int strategies[] = {Z_DEFAULT_STRATEGY, Z_FILTERED, Z_HUFFMAN_ONLY, Z_RLE, Z_FIXED};
    const std::size_t sizes[] = {0, 1, 258, 32767, 32768, 32769, 1 << 20};
    for (std::size_t size : sizes) {
        for (int kind = 0; kind < 2; ++kind) {
            const Bytes data = kind == 0 ? Text(size, 7) : Random(size, 11);
            for (int level = 0; level <= 9; ++level) {
                for (int strategy : strategies) {
                    // The megabyte at every level with the default strategy, and with the others at level 6.
                    if (size == (1 << 20) && strategy != Z_DEFAULT_STRATEGY && level != 6) {
                        continue;
                    }
                    SCOPED_TRACE("size " + std::to_string(size) + (kind == 0 ? " text" : " noise") + " level " +
                                 std::to_string(level) + " strategy " + std::to_string(strategy));
                    const Bytes z = Deflate(data, level, strategy);
                    const TInflated whole = Inflate(z);
                    ASSERT_EQ(whole.Status, TStep::End);
                    ASSERT_EQ(whole.Left, 0u);
                    ASSERT_TRUE(whole.Output == data);
                    if (size < (1 << 20) || (level == 9 && kind == 0)) {
                        const TInflated bytewise = Inflate(z, 1, 1);
                        ASSERT_EQ(bytewise.Status, TStep::End);
                        ASSERT_TRUE(bytewise.Output == data);
                        const TInflated odd = Inflate(z, 7, 4099);
                        ASSERT_EQ(odd.Status, TStep::End);
                        ASSERT_TRUE(odd.Output == data);
                    }
                }
            }
        }
    }
}

// Blocks ended with a sync or full flush, and blocks each compressed on their own but primed with the input before
// them (as the package writer's threads do), one stream.
TEST(Inflate, ReadsBlocksJoinedByFlushes) {
    const Bytes data = Cat({Text(100000, 3), Random(70000, 5), Text(50000, 3)});
    for (int flush : {Z_SYNC_FLUSH, Z_FULL_FLUSH, Z_PARTIAL_FLUSH}) {
        z_stream z{};
        ASSERT_EQ(deflateInit(&z, 6), Z_OK);
        Bytes out(deflateBound(&z, static_cast<uLong>(data.size())) + 4096);
        z.next_out = out.data();
        z.avail_out = static_cast<uInt>(out.size());
        for (std::size_t at = 0; at < data.size(); at += 30011) {
            z.next_in = const_cast<Bytef*>(data.data() + at);
            z.avail_in = static_cast<uInt>(std::min<std::size_t>(30011, data.size() - at));
            ASSERT_EQ(deflate(&z, flush), Z_OK);
        }
        ASSERT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
        out.resize(z.total_out);
        deflateEnd(&z);
        SCOPED_TRACE(flush);
        EXPECT_TRUE(Inflate(out).Output == data);
        const TInflated bytewise = Inflate(out, 1, 1);
        EXPECT_EQ(bytewise.Status, TStep::End);
        EXPECT_TRUE(bytewise.Output == data);
    }

    // The package writer's own form: 1 MiB blocks, each primed with the 32 KiB before it.
    const Bytes big = Cat({Text(1500000, 9), Random(600000, 1)});
    TMemoryStream source(big), target;
    TCompressOptions options;
    options.Threads = 2;
    DeflateStream(source, static_cast<std::int64_t>(big.size()), target, options);
    const TInflated r = Inflate(target.Bytes(), 65536, 100000);
    EXPECT_EQ(r.Status, TStep::End);
    EXPECT_TRUE(r.Output == big);
}

// Each stream below is refused, read whole or a byte at a time, never read past its buffer (the ASan build checks).
TEST(Inflate, RefusesDamagedStreams) {
    const Bytes text = Text(3000, 1);
    const Bytes good = Deflate(text, 9, Z_DEFAULT_STRATEGY);
    Bytes badCheck = good;
    badCheck[badCheck.size() - 2] ^= 1;

    struct TCase {
        const char* Name;
        Bytes Stream;
    };
    std::vector<TCase> cases = {
        {"method 7", {0x77, 0x09, 0x03, 0x00, 0, 0, 0, 1}},
        {"window of 64 KiB", {0x88, 0x1C, 0x03, 0x00, 0, 0, 0, 1}},
        {"check bits", {0x78, 0x9D, 0x03, 0x00, 0, 0, 0, 1}},
        {"preset dictionary", {0x78, 0xBB, 0x00, 0x00, 0x00, 0x01, 0x03, 0x00, 0, 0, 0, 1}},
        {"Adler-32", badCheck},
    };
    // The hand-built blocks: a name and the bits after the header.
    const auto add = [&](const char* name, TBits bits, const Bytes& output = {}) {
        cases.push_back({name, bits.Zlib(output)});
    };
    add("block type 3", TBits().Put(1, 1).Put(3, 2));
    add("stored length and its complement", TBits().Put(1, 1).Put(0, 2).Align().Put(5, 16).Put(0xFFFB, 16));
    {
        TBits b;
        b.Put(1, 1).Put(1, 2);
        Fixed(b, 'a');
        Fixed(b, 257); // length 3
        b.Code(1, 5);  // distance 2: one byte out so far
        for (int i = 0; i < 40; ++i) {
            Fixed(b, 'b'); // read whole, the fault is met in the fast loop
        }
        Fixed(b, 256);
        add("distance beyond the output", b, {'a', 'a', 'a', 'a'});
    }
    {
        TBits b;
        b.Put(1, 1).Put(1, 2);
        Fixed(b, 'a');
        Fixed(b, 286);
        add("length code 286", b);
    }
    {
        TBits b;
        b.Put(1, 1).Put(1, 2);
        Fixed(b, 'a');
        Fixed(b, 257);
        b.Code(30, 5);
        add("distance code 30", b);
    }
    {
        TBits b;
        TDynamic d(b, true, Lengths(257, {{'a', 1}, {'b', 1}, {256, 1}}), Lengths(1, {{0, 1}}));
        add("over-subscribed literal/length code", b);
    }
    {
        TBits b;
        TDynamic d(b, true, Lengths(257, {{'a', 2}, {'b', 2}, {256, 2}}), Lengths(1, {{0, 1}}));
        add("incomplete literal/length code", b);
    }
    {
        TBits b;
        TDynamic d(b, true, Lengths(257, {{'a', 1}, {256, 1}}), Lengths(2, {{0, 2}, {1, 2}}));
        add("incomplete distance code of two", b);
    }
    {
        TBits b;
        TDynamic d(b, true, Lengths(257, {{'a', 1}, {256, 1}}), Lengths(1, {{0, 1}}),
                   Lengths(19, {{1, 1}, {0, 1}, {8, 1}}), {0});
        add("over-subscribed code length code", b);
    }
    {
        TBits b;
        TDynamic d(b, true, Lengths(257, {{'a', 1}, {256, 1}}), Lengths(1, {{0, 1}}),
                   Lengths(19, {{1, 2}, {0, 2}, {16, 2}}), {0});
        add("incomplete code length code", b);
    }
    {
        TBits b;
        TDynamic d(b, true, Lengths(257, {{'a', 1}, {256, 1}}), Lengths(1, {{0, 1}}), {},
                   {16, 0}); // 16 first, then its two bits
        add("repeat with nothing before it", b);
    }
    {
        TBits b;
        TDynamic d(b, true, Lengths(257, {{'a', 1}, {'b', 1}}), Lengths(1, {{0, 1}}));
        add("no end of block code", b);
    }
    {
        TBits b;
        TDynamic d(b, true, Lengths(287, {{'a', 1}, {256, 1}}), Lengths(1, {{0, 1}}));
        add("287 literal/length codes", b);
    }
    {
        TBits b;
        TDynamic d(b, true, Lengths(257, {{'a', 1}, {256, 1}}), Lengths(31, {{0, 1}, {1, 1}}));
        add("31 distance codes", b);
    }
    {
        // A one-code distance set is allowed; its missing second code is not.
        TBits b;
        TDynamic d(b, true, Lengths(258, {{'a', 1}, {256, 2}, {257, 2}}), Lengths(1, {{0, 1}}));
        d.Literal(b, 'a');
        d.Literal(b, 257);
        b.Code(1, 1);
        d.Literal(b, 256);
        add("the code missing from a one-code distance set", b);
    }
    for (std::size_t cut = 0; cut < good.size(); ++cut) {
        // Cut short: a stream that waits for more, never one that ended or was refused (nothing wrong was read).
        const Bytes part(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut));
        const TInflated r = Inflate(part, cut % 2 == 0 ? SIZE_MAX : 1, 1000);
        ASSERT_EQ(r.Status, TStep::NeedInput) << "cut at " << cut;
        ASSERT_EQ(r.Left, 0u);
    }

    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Inflate(c.Stream).Status, TStep::Damaged);
        EXPECT_EQ(Inflate(c.Stream, 1, 1).Status, TStep::Damaged);
        if (c.Stream != badCheck) {
            // The fault is met where it is, not only at the check that follows it.
            const Bytes unchecked(c.Stream.begin(), c.Stream.end() - 4);
            EXPECT_EQ(Inflate(unchecked).Status, TStep::Damaged);
        }
        // zlib refuses it too.
        Bytes out(1 << 16);
        uLongf size = static_cast<uLongf>(out.size());
        EXPECT_NE(uncompress(out.data(), &size, c.Stream.data(), static_cast<uLong>(c.Stream.size())), Z_OK);
    }
}

// What zlib allows that a stricter reader might not: sets of a single one-bit code, no distance codes at all, an
// empty stored block, a distance reaching back to the very first byte. Each the check of a refused case above.
TEST(Inflate, ReadsTheEdgesZlibAllows) {
    std::vector<std::pair<const char*, Bytes>> cases;
    {
        TBits b;
        TDynamic d(b, true, Lengths(258, {{'a', 1}, {256, 2}, {257, 2}}), Lengths(1, {{0, 1}}));
        d.Literal(b, 'a');
        d.Literal(b, 257);
        b.Code(0, 1);
        d.Literal(b, 256);
        cases.push_back({"one-code distance set", b.Zlib({'a', 'a', 'a', 'a'})});
    }
    {
        TBits b;
        TDynamic d(b, true, Lengths(257, {{256, 1}}), Lengths(1, {{0, 0}}));
        d.Literal(b, 256);
        cases.push_back({"only the end of block code, no distance code", b.Zlib({})});
    }
    {
        TBits b;
        b.Put(0, 1).Put(0, 2).Align().Put(0, 16).Put(0xFFFF, 16);
        b.Put(1, 1).Put(1, 2);
        Fixed(b, 'a');
        Fixed(b, 257);
        b.Code(0, 5); // distance 1: the one byte there is
        Fixed(b, 256);
        cases.push_back({"empty stored block, distance to the first byte", b.Zlib({'a', 'a', 'a', 'a'})});
    }
    for (const auto& [name, stream] : cases) {
        SCOPED_TRACE(name);
        Bytes zlibs(64);
        uLongf size = static_cast<uLongf>(zlibs.size());
        ASSERT_EQ(uncompress(zlibs.data(), &size, stream.data(), static_cast<uLong>(stream.size())), Z_OK);
        zlibs.resize(size);
        for (std::size_t step : {SIZE_MAX, std::size_t(1)}) {
            const TInflated r = Inflate(stream, step, step == 1 ? 1 : 64);
            EXPECT_EQ(r.Status, TStep::End);
            EXPECT_TRUE(r.Output == zlibs);
        }
    }
}

// Bytes after the stream are left to the caller, who decides whether they are allowed: handed in at once or in
// pieces, and when the stream's last bytes, with those after them, were taken in by a call that ran out of room and
// the stream ends only in a later call (a run of 'a' whose last 4 bytes give 99 KB, over the window's room).
TEST(Inflate, LeavesWhatFollowsTheStream) {
    const Bytes text = Text(5000, 2);
    TBits bits;
    TDynamic d(bits, true, Lengths(286, {{'a', 2}, {256, 2}, {285, 1}}), Lengths(1, {{0, 1}}));
    d.Literal(bits, 'a');
    for (int i = 0; i < 385; ++i) {
        d.Literal(bits, 285); // 258 bytes
        d.Distance(bits, 0);  // from 1 back
    }
    d.Literal(bits, 256);
    const Bytes run(1 + 385 * 258, 'a');
    const Bytes tail = {'x', 'y', 'z'};
    const std::pair<Bytes, Bytes> streams[] = {{Cat({Deflate(text, 9, Z_DEFAULT_STRATEGY), tail}), text},
                                               {Cat({bits.Zlib(run), tail}), run}};
    const std::pair<std::size_t, std::size_t> steps[] = {{SIZE_MAX, 1 << 20}, {1, 1 << 20}, {5, 1 << 20},
                                                         {SIZE_MAX, 1000},    {7, 1000},    {1, 1}};
    for (const auto& [z, data] : streams) {
        for (const auto& [inStep, outStep] : steps) {
            SCOPED_TRACE(std::to_string(data.size()) + " by " + std::to_string(inStep) + ", " +
                         std::to_string(outStep));
            const TInflated r = Inflate(z, inStep, outStep);
            ASSERT_EQ(r.Status, TStep::End);
            EXPECT_EQ(r.Left, tail.size());
            EXPECT_TRUE(r.Output == data);
        }
    }
    std::size_t size = text.size();
    Bytes out(size);
    EXPECT_TRUE(InflateBuffer(streams[0].first.data(), streams[0].first.size(), out.data(), size));
    EXPECT_TRUE(out == text);
    size = text.size() - 1;
    EXPECT_FALSE(InflateBuffer(streams[0].first.data(), streams[0].first.size(), out.data(), size));
}

// The speed of our inflater against zlib's on the two kinds of data a package holds, in one run (a ratio, not a
// time): video that deflate barely shrinks, and text.
TEST(Inflate, KeepsUpWithZlib) {
    if (Instrumented) {
        GTEST_SKIP() << "sanitizer build";
    }
    const auto zlibInflate = [](const Bytes& z, Bytes& out) {
        z_stream s{};
        inflateInit(&s);
        s.next_in = const_cast<Bytef*>(z.data());
        s.avail_in = static_cast<uInt>(z.size());
        s.next_out = out.data();
        s.avail_out = static_cast<uInt>(out.size());
        const int rc = inflate(&s, Z_FINISH);
        inflateEnd(&s);
        return rc == Z_STREAM_END;
    };
    for (int kind = 0; kind < 2; ++kind) {
        const Bytes data = kind == 0 ? Text(4 << 20, 4) : Random(4 << 20, 4);
        const Bytes z = Deflate(data, 9, kind == 0 ? Z_DEFAULT_STRATEGY : Z_RLE);
        Bytes out(data.size());
        const double theirs = BestSeconds(5, [&] { ASSERT_TRUE(zlibInflate(z, out)); });
        const double ours = BestSeconds(5, [&] {
            std::size_t size = out.size();
            ASSERT_TRUE(InflateBuffer(z.data(), z.size(), out.data(), size));
        });
        EXPECT_TRUE(out == data);
        RecordProperty(kind == 0 ? "text_ratio" : "noise_ratio", std::to_string(ours / theirs));
        std::printf("%s: ours / zlib's inflate = %.2f\n", kind == 0 ? "text" : "noise", ours / theirs);
        EXPECT_LT(ours, theirs * 2.0);
    }
}
