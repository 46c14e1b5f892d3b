#include "core/CompileUnit.h"
#include "core/DecompileUnit.h"
#include "core/Exceptions.h"
#include "core/Streams.h"

#include "support/Bytes.h"
#include "support/Message.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <limits>
#include <string>

using namespace tessary;

using namespace tessary::test;

namespace {
Bytes B(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

// Reference zlib stream made independently of the code under test.
Bytes ZlibReference(const Bytes& data) {
    // compressBound gives the largest size the result can have; compress2 replaces it with the
    // real one, and the buffer is cut to that.
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    Bytes out(size);
    EXPECT_EQ(compress2(out.data(), &size, data.data(), static_cast<uLong>(data.size()), 9), Z_OK);
    out.resize(size);
    return out;
}

std::unique_ptr<TDecompileStream> Read(const Bytes& package) {
    auto reader = std::make_unique<TDecompileStream>();
    TMemoryStream source(package);
    Check(reader->Decompile(source));
    return reader;
}

// With force the entry is inflated in any case. Without it, an entry whose two sizes are equal is
// taken as plain, and one whose sizes differ is inflated.
Bytes Entry(TDecompileStream& reader, std::int32_t index, bool force) {
    return Check(reader.GetStream(index, force))->Bytes();
}

// A linear congruential generator that relies on unsigned wraparound, so a seed gives the same
// bytes on each run. It takes bits 16 to 23 because the lowest bits of such a generator repeat
// after short periods.
Bytes Pseudorandom(std::size_t n, std::uint32_t seed) {
    Bytes r(n);
    for (auto& b : r) {
        seed = seed * 1103515245u + 12345u;
        b = std::uint8_t(seed >> 16);
    }
    return r;
}
} // namespace

// With no entries the trailer is just the count. Index 0 is then already past the end, which
// yields an empty stream and no error.
TEST(Package, EmptyWriterCompilesToFourZeroBytes) {
    TCompileStream writer;
    EXPECT_EQ(writer.Compile().Bytes(), Bytes({0, 0, 0, 0}));
    auto reader = Read({0, 0, 0, 0});
    EXPECT_EQ(reader->Count(), 0);
    EXPECT_TRUE(Entry(*reader, 0, false).empty());
    EXPECT_TRUE(Entry(*reader, 0, true).empty());
}

TEST(Package, LayoutPlainThenCompressedEntryByteForByte) {
    // 5 bytes stored plain, then 100 bytes compressed: entries back to back, then pairs (size, stored), count.
    Bytes plain = B("ABCDE");
    Bytes hundred(100, 'x');
    TCompileStream writer;
    TMemoryStream s0(plain), s1(hundred);
    writer.AddStream(s0, false);
    writer.AddStream(s1, true);
    const Bytes& package = writer.Compile().Bytes();

    // The compressed entry starts after the 5 plain bytes; the 20 bytes taken off are two pairs of
    // 8 and the count of 4.
    Bytes z = Check(ZInflate(package.data() + 5, package.size() - 5 - 20, 100)); // readable by zlib
    EXPECT_EQ(z, hundred);
    const std::int32_t stored = static_cast<std::int32_t>(package.size()) - 5 - 20;
    // The compressed bytes are copied from the package itself, so this comparison proves the
    // layout around them; their content was proved by inflating them above.
    EXPECT_EQ(package, Cat({plain, Bytes(package.begin() + 5, package.begin() + 5 + stored), Le32(5), Le32(5),
                            Le32(100), Le32(stored), Le32(2)}));
    // A zlib header: 0x78 means deflate with a 32 KiB window, and the top bits of 0xDA mark the
    // highest level.
    EXPECT_EQ(package[5], 0x78);
    EXPECT_EQ(package[6], 0xDA); // best compression
}

TEST(Package, WorkedExampleReadsBack) {
    // The documented 55-byte package: a 5-byte plain entry, then 100 bytes compressed to exactly 30 bytes. The
    // stream must fill its stored bytes exactly, so the 100 bytes are chosen to compress to 30.
    Bytes hundred, z;
    // Each round puts one more varied byte in front of a run of "a", which makes the stream longer
    // step by step until it is 30 bytes.
    for (std::size_t distinct = 1; distinct < 100 && z.size() != 30; ++distinct) {
        hundred.assign(100, 'a');
        for (std::size_t i = 0; i < distinct; ++i) {
            // Steps of 7 visit all 26 letters before repeating: A, H, O, V, C and so on. From
            // index 26 the letters shift by one, so the second pass starts with B and does not
            // repeat the first.
            hundred[i] = static_cast<std::uint8_t>('A' + (i * 7) % 26 + (i / 26));
        }
        z = ZlibReference(hundred);
    }
    // The loop can also end without a match, and the hand-written sizes below would then be wrong,
    // so the test stops here.
    ASSERT_EQ(z.size(), 30u);
    Bytes package = Cat({B("HELLO"), z, Le32(5), Le32(5), Le32(100), Le32(30), Le32(2)});
    ASSERT_EQ(package.size(), 55u);
    // The trailer spelled out: 5 and 5 for the plain entry, 0x64 (100) and 0x1E (30) for the
    // compressed one, then the count 2.
    EXPECT_EQ(Bytes(package.end() - 20, package.end()),
              Bytes({5, 0, 0, 0, 5, 0, 0, 0, 0x64, 0, 0, 0, 0x1E, 0, 0, 0, 2, 0, 0, 0}));

    auto reader = Read(package);
    ASSERT_EQ(reader->Count(), 2);
    EXPECT_EQ(Entry(*reader, 0, false), B("HELLO"));
    EXPECT_EQ(Entry(*reader, 1, false), hundred); // sizes differ: inflated without force
    EXPECT_EQ(Entry(*reader, 1, true), hundred);
}

// Puts unlike entries into one package, so a wrong offset for one would also spoil those behind
// it.
TEST(Package, RoundTripOfEntryKinds) {
    struct Case {
        const char* name;
        Bytes data;
        bool compress;
        bool force;
    };
    // Plain entries are read without force, since inflating them would fail. The thousand zero
    // bytes are compressed but also read without force, because their stored size is far smaller
    // and marks them as compressed.
    const Case cases[] = {
        {"empty compressed", {}, true, true},
        {"empty plain", {}, false, false},
        {"text compressed", B("The quick brown fox\r\n"), true, true},
        {"binary compressed", Pseudorandom(70000, 7), true, true},
        {"binary plain", Pseudorandom(3000, 9), false, false},
        {"zero bytes inside", Bytes(1000, 0), true, false},
    };
    TCompileStream writer;
    for (const auto& c : cases) {
        // The source is gone after each round, so AddStream has to take its bytes at once and not
        // wait for Compile.
        TMemoryStream s(c.data);
        writer.AddStream(s, c.compress);
    }
    auto reader = Read(writer.Compile().Bytes());
    ASSERT_EQ(reader->Count(), static_cast<std::int32_t>(std::size(cases)));
    for (std::int32_t i = 0; i < reader->Count(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Entry(*reader, i, c.force), c.data);
        EXPECT_EQ(reader->Size(i), static_cast<std::int32_t>(c.data.size()));
    }
    // An empty entry compressed is still a complete zlib stream of 8 bytes.
    EXPECT_EQ(reader->StoredSize(0), 8);
    // A plain empty entry occupies no bytes, so the next entry starts at the same offset.
    EXPECT_EQ(reader->StoredSize(1), 0);
}

TEST(Package, SourcesAreTakenWholeWhateverTheirPosition) {
    TMemoryStream source(B("0123456789"));
    source.SetPosition(6);
    TCompileStream writer;
    writer.AddStream(source, true);
    Bytes package = writer.Compile().Bytes();

    TMemoryStream packageSource(package);
    packageSource.SetPosition(3);
    TDecompileStream reader;
    Check(reader.Decompile(packageSource));
    EXPECT_EQ(Entry(reader, 0, true), B("0123456789"));
}

TEST(Package, GetStreamIndexRules) {
    TCompileStream writer;
    TMemoryStream s(B("abc"));
    writer.AddStream(s, true);
    auto reader = Read(writer.Compile().Bytes());
    auto result = Check(reader->GetStream(0, true));
    EXPECT_EQ(result->Position(), 3); // handed out positioned at its end
    // An index at or past the count gives an empty stream, with or without force, while a negative
    // one is an error.
    EXPECT_TRUE(Entry(*reader, 1, true).empty());
    EXPECT_TRUE(Entry(*reader, 1000, false).empty());
    EXPECT_EQ(Message([&] { Check(reader->GetStream(-1, false)); }), "List index out of bounds (-1)");
}

// The first two bytes of a zlib stream, read as a big-endian number, must be divisible by 31. "he"
// is 0x6865, which leaves 3, so inflating fails at the header with "Error" and not with the
// message for a wrong size.
TEST(Package, PlainBytesForcedThroughInflateFail) {
    TCompileStream writer;
    TMemoryStream s(B("hello"));
    writer.AddStream(s, false);
    auto reader = Read(writer.Compile().Bytes());
    EXPECT_EQ(Message([&] { Check(reader->GetStream(0, true)); }), "Error");
    EXPECT_EQ(Entry(*reader, 0, false), B("hello"));
}

// Changes one good package in one place per case, or two for the overflow, and checks which step
// reports it and with which message.
TEST(Package, DamagedPackagesFailWithTheReadersMessages) {
    Bytes good;
    {
        TCompileStream writer;
        // The first entry is 11 bytes long and plain, so the second one's zlib header is at
        // offsets 11 and 12 and its first deflate block starts at 13.
        TMemoryStream a(B("first entry")), b(B(std::string(3000, 'q') + "tail"));
        writer.AddStream(a, false);
        writer.AddStream(b, true);
        good = writer.Compile().Bytes();
    }
    const std::size_t L = good.size();
    // Takes the package by value, so the good one stays unchanged and patches can be nested.
    auto patch = [](Bytes p, std::size_t offset, std::int32_t value) {
        Bytes v = Le32(value);
        std::copy(v.begin(), v.end(), p.begin() + static_cast<std::ptrdiff_t>(offset));
        return p;
    };
    auto with = [&](std::size_t offset, std::int32_t value) { return patch(good, offset, value); };
    auto setByte = [&](std::size_t offset, std::uint8_t value) {
        Bytes p = good;
        p[offset] = value;
        return p;
    };
    // From here the fields are: +0 and +4 the first entry's size and stored size, +8 and +12 the
    // second's, +16 the count.
    const std::size_t trailer = L - 20;
    struct Case {
        const char* name;
        Bytes package;
        std::string decompile; // message of Decompile, or "" when it succeeds
        std::string entry1;    // message of GetStream(1, true) when Decompile succeeds
    };
    // A count of 1000 needs a trailer of 8004 bytes, more than there are. Two stored sizes of
    // 0x7FFFFFF0 add up to -32 in 32 bits, so the sum must be wider. 0x87 names compression method
    // 7 where zlib knows 8, and the low bits of 0xFF select the reserved block type 3. Cutting the
    // last byte makes the count read as 512.
    const Case cases[] = {
        {"empty file", {}, "Stream read error", ""},
        {"three bytes", {0, 0, 0}, "Stream read error", ""},
        {"count places directory before the start", with(L - 4, 1000), "Stream read error", ""},
        {"negative count", with(L - 4, -1), "Stream read error", ""},
        {"count of 2^31-1", with(L - 4, std::numeric_limits<std::int32_t>::max()), "Stream read error", ""},
        {"negative uncompressed size", with(trailer + 8, -5), "Stream read error", ""},
        {"negative stored size", with(trailer + 4, -1), "Stream read error", ""},
        {"stored sizes overflow 32 bits", patch(with(trailer + 4, 0x7FFFFFF0), trailer + 12, 0x7FFFFFF0),
         "Stream read error", ""},
        {"entry runs past the end", with(trailer + 12, static_cast<std::int32_t>(L)), "", "Stream read error"},
        {"huge claimed size", with(trailer + 8, 0x7FFFFFFF), "", "Stream read error"},
        {"zlib header damaged", setByte(11, 0x87), "", "Error"},
        {"reserved deflate block type", setByte(13, 0xFF), "", "Error"},
        {"truncated before the trailer", Bytes(good.begin(), good.end() - 1), "Stream read error", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<TDecompileStream> reader;
        EXPECT_EQ(Message([&] { reader = Read(c.package); }), c.decompile.empty() ? "(no error)" : c.decompile);
        if (reader && c.decompile.empty()) {
            EXPECT_EQ(Message([&] { Check(reader->GetStream(1, true)); }), c.entry1);
        }
    }
}

TEST(Package, ClaimedSizeLargerThanTheStreamYieldsIsAReadError) {
    Bytes data = Pseudorandom(1000, 5);
    Bytes z = ZlibReference(data);
    // Built by hand because the claim must be false: the stream is sound and ends after 1000
    // bytes, but 2000 are promised. Returning the shorter data is not allowed.
    Bytes package = Cat({z, Le32(2000), Le32(static_cast<std::int32_t>(z.size())), Le32(1)});
    auto reader = Read(package);
    EXPECT_EQ(Message([&] { Check(reader->GetStream(0, true)); }), "Stream read error");
}

TEST(Package, OutputBeyondTheClaimedSizeIsDamage) {
    // A small claim in front of a stream that inflates to a megabyte: refused, nothing past the claim written.
    Bytes big(1 << 20, 'z');
    Bytes z = ZlibReference(big);
    Bytes package = Cat({z, Le32(10), Le32(static_cast<std::int32_t>(z.size())), Le32(1)});
    auto reader = Read(package);
    EXPECT_EQ(Message([&] { Check(reader->GetStream(0, true)); }), "Stream read error");
}

namespace {
// A stream that claims a size without holding the bytes: the writer must refuse before reading it.
class TClaimingStream : public TStream {
public:
    explicit TClaimingStream(std::int64_t size) : FSize(size) {}
    // A logic_error is not the EPackageLimit the test expects, so touching the data before
    // checking the size fails the test.
    std::int64_t Read(void*, std::int64_t) override { throw std::logic_error("read"); }
    std::int64_t Write(const void*, std::int64_t) override { return 0; }
    // Only a seek from the end reveals the claimed size. No position is kept, which is enough for
    // a caller that measures the stream and then refuses it.
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override {
        return origin == TSeekOrigin::End ? FSize + offset : offset;
    }

private:
    std::int64_t FSize;
};
} // namespace

TEST(Package, WriterRefusesToPassThe32BitLimit) {
    struct Case {
        const char* name;
        std::int64_t size;
        bool compress;
    };
    // 2^31 is one more than a signed 32-bit size can hold. The last case is 2147483639 bytes,
    // which fits, but a pair and the count add 12 and give 2147483651, four past the limit.
    const Case cases[] = {
        {"2^31 bytes plain", 1ll << 31, false},
        {"2^31 bytes compressed", 1ll << 31, true},
        {"fits alone but not with its trailer", std::numeric_limits<std::int32_t>::max() - 8, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TCompileStream writer;
        TClaimingStream s(c.size);
        EXPECT_THROW(writer.AddStream(s, c.compress), EPackageLimit);
        // A refused stream leaves no entry behind, so the count still matches what the writer
        // holds.
        EXPECT_EQ(writer.Count(), 0);
    }
}
