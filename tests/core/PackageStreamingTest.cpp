// Entries inflated straight to their destination with their claims checked, packages written block by block on
// several threads, and files written by the earlier in-memory code still read as before.
#include "core/CompileUnit.h"
#include "core/DecompileUnit.h"
#include "core/Exceptions.h"
#include "core/InstallerPackage.h"
#include "core/MovieKind.h"
#include "core/ProjectUnit.h"
#include "core/Streams.h"

#include "support/TempDir.h"

#include "support/Bytes.h"
#include "support/CountingStream.h"
#include "support/Message.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <limits>

using namespace tessary;
using namespace tessary::test;

namespace {
Bytes Zlib(const Bytes& data, int level = 9) {
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    Bytes out(size);
    EXPECT_EQ(compress2(out.data(), &size, data.data(), static_cast<uLong>(data.size()), level), Z_OK);
    out.resize(size);
    return out;
}

// One entry of stored bytes with the given claims.
Bytes OneEntry(const Bytes& stored, std::int32_t size, std::int32_t storedSize) {
    return Cat({stored, Le32(size), Le32(storedSize), Le32(1)});
}

// Text in places, noise in others: blocks of both kinds, as in a movie with a compressed video stream.
Bytes Mixed(std::size_t n, std::uint32_t seed) {
    Bytes r(n);
    for (std::size_t i = 0; i < n; ++i) {
        seed = seed * 1103515245u + 12345u;
        const bool noise = (i / 700000) % 2 == 1;
        r[i] = noise ? std::uint8_t(seed >> 16) : std::uint8_t("tessary wallpaper "[i % 18] + (i % 4099 == 0));
    }
    return r;
}

Bytes Compressed(const Bytes& data, int threads) {
    TMemoryStream source(data), out;
    TCompressOptions options;
    options.Threads = threads;
    DeflateStream(source, static_cast<std::int64_t>(data.size()), out, options);
    return out.Bytes();
}

Bytes PlainInflate(const Bytes& z, std::size_t size) {
    Bytes out(size + 1);
    uLongf length = static_cast<uLongf>(out.size());
    EXPECT_EQ(uncompress(out.data(), &length, z.data(), static_cast<uLong>(z.size())), Z_OK);
    out.resize(length);
    return out;
}

std::string FixturePath(const std::string& name) {
    return std::string(TESSARY_TEST_SOURCE_DIR) + "/fixtures/legacy/" + name;
}
} // namespace

TEST(PackageClaims, AnEntryIsGoodOnlyWhenItsStreamEndsExactlyAtBothClaims) {
    const Bytes data(5000, 'w');
    const Bytes z = Zlib(data);
    const auto n = static_cast<std::int32_t>(z.size());
    Bytes badAdler = z;
    badAdler.back() ^= 1;
    Bytes garbage = z;
    garbage.push_back(0);
    struct Case {
        const char* name;
        Bytes package;
        bool force;
        std::string message;
    };
    const Case cases[] = {
        {"exact", OneEntry(z, 5000, n), true, "(no error)"},
        {"claim one byte short", OneEntry(z, 4999, n), true, "Stream read error"},
        {"claim one byte long", OneEntry(z, 5001, n), true, "Stream read error"},
        {"stored bytes end inside the stream", OneEntry(Bytes(z.begin(), z.end() - 1), 5000, n - 1), true,
         "Stream read error"},
        {"bytes after the stream's end", OneEntry(garbage, 5000, n + 1), true, "Stream read error"},
        {"Adler-32 wrong", OneEntry(badAdler, 5000, n), true, "Error"},
        {"plain entry", OneEntry(data, 5000, 5000), false, "(no error)"},
        {"claim no stream of that length could meet", OneEntry(z, std::numeric_limits<std::int32_t>::max(), n), true,
         "Stream read error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TMemoryStream source(c.package);
        TDecompileStream reader;
        Check(reader.Decompile(source));
        TCountingStream out;
        EXPECT_EQ(Message([&] { Check(reader.CopyEntryTo(0, c.force, out)); }), c.message);
        EXPECT_LE(out.Written, reader.Size(0)); // nothing past the claim is ever handed on
        if (c.message == "(no error)") {
            EXPECT_EQ(out.Written, 5000);
        }
    }
}

TEST(PackageClaims, AStreamInflatingFarPastItsClaimStopsAtTheClaim) {
    // 16 MiB of zeros in a few dozen KiB, claimed as 100 bytes: the reader stops one byte past the claim and
    // hands on nothing of an entry that turned out damaged.
    Bytes zeros(16 << 20, 0);
    const Bytes z = Zlib(zeros, 1);
    zeros = Bytes();
    TMemoryStream source(OneEntry(z, 100, static_cast<std::int32_t>(z.size())));
    TDecompileStream reader;
    Check(reader.Decompile(source));
    TCountingStream out;
    EXPECT_EQ(Message([&] { Check(reader.CopyEntryTo(0, true, out)); }), "Stream read error");
    EXPECT_EQ(out.Written, 0);
}

TEST(PackageClaims, SavingADamagedEntryLeavesNoFile) {
    TempDir dir;
    const Bytes z = Zlib(Bytes(3000, 'q'));
    TMemoryStream source(OneEntry(z, 2999, static_cast<std::int32_t>(z.size())));
    TDecompileStream reader;
    Check(reader.Decompile(source));
    WriteFileText(dir / "Wallpaper.swf", "old movie");
    EXPECT_EQ(Message([&] { Check(reader.SaveEntryToFile(0, true, dir / "Wallpaper.swf")); }), "Stream read error");
    EXPECT_EQ(ReadFileText(dir / "Wallpaper.swf"), "old movie");
    EXPECT_EQ(Message([&] { Check(reader.SaveEntryToFile(0, true, dir / "new.swf")); }), "Stream read error");
    EXPECT_EQ(dir.List(), std::vector<std::string>{"Wallpaper.swf"});
}

TEST(PackageClaims, RequiredEntriesAndThePackageEnd) {
    // A package followed by other bytes (such as a certificate table) is read up to its end only.
    TCompileStream writer;
    TMemoryStream a(Bytes{'M', 'Z'}), b(Bytes(100, 'p'));
    writer.AddStream(a, false);
    writer.AddStream(b, true);
    const Bytes package = writer.Compile().Bytes();
    TMemoryStream file(Cat({package, Bytes(777, 0xCC)}));
    TDecompileStream reader;
    Check(reader.Decompile(file, static_cast<std::int64_t>(package.size())));
    ASSERT_EQ(reader.Count(), 2);
    EXPECT_EQ(reader.Offset(1), 2);
    EXPECT_EQ(Check(reader.GetStream(1, true))->Bytes(), Bytes(100, 'p'));
    EXPECT_EQ(Message([&] { Check(reader.RequireEntry(1)); }), "(no error)");
    EXPECT_EQ(Message([&] { Check(reader.RequireEntry(2)); }), "Stream read error");
    // Read whole, the bytes after the package are taken for its trailer.
    TDecompileStream whole;
    EXPECT_EQ(Message([&] { Check(whole.Decompile(file)); }), "Stream read error");
    EXPECT_EQ(Message([&] { Check(whole.Decompile(file, static_cast<std::int64_t>(package.size()) + 778)); }),
              "Stream read error");
}

TEST(ParallelDeflate, SameStreamOnAnyNumberOfThreadsAndPlainZlibReadsIt) {
    const std::size_t block = 1 << 20;
    for (std::size_t size : {std::size_t(0), std::size_t(1), block - 1, block, block + 1, 2 * block + block / 2}) {
        SCOPED_TRACE(size);
        const Bytes data = Mixed(size, static_cast<std::uint32_t>(size));
        const Bytes one = Compressed(data, 1);
        EXPECT_EQ(Compressed(data, 4), one);
        ASSERT_GE(one.size(), 6u);
        EXPECT_EQ(one[0], 0x78);
        EXPECT_EQ(one[1], 0xDA);
        EXPECT_EQ(PlainInflate(one, size), data);
        EXPECT_EQ(Check(ZInflate(one.data(), one.size(), static_cast<std::int32_t>(size))), data);
    }
}

TEST(ParallelDeflate, TheBytesAreThoseEveryEarlierVersionWrote) {
    // Five blocks and a few bytes of text and noise: the length and CRC-32 of the stream the batch-at-a-time
    // compressor wrote before the pipeline replaced it. Installers made again must not change.
    const Bytes data = Mixed((5u << 20) + 7, 7);
    for (int threads : {1, 2, 3, 8}) {
        SCOPED_TRACE(threads);
        const Bytes z = Compressed(data, threads);
        EXPECT_EQ(z.size(), 2457078u);
        EXPECT_EQ(crc32(0, z.data(), static_cast<uInt>(z.size())), 0xf2295377u);
    }
}

namespace {
// A stream that fails its reads or its writes once a given number of bytes have gone through.
class TFailingStream : public TMemoryStream {
public:
    TFailingStream(tessary::test::Bytes bytes, std::int64_t readLimit, std::int64_t writeLimit)
        : TMemoryStream(std::move(bytes)), FReadLimit(readLimit), FWriteLimit(writeLimit) {}
    std::int64_t Read(void* buffer, std::int64_t count) override {
        if (FRead + count > FReadLimit) {
            return 0;
        }
        FRead += count;
        return TMemoryStream::Read(buffer, count);
    }
    std::int64_t Write(const void* buffer, std::int64_t count) override {
        if (FWritten + count > FWriteLimit) {
            return 0;
        }
        FWritten += count;
        return TMemoryStream::Write(buffer, count);
    }

private:
    std::int64_t FReadLimit, FWriteLimit, FRead = 0, FWritten = 0;
};
} // namespace

TEST(ParallelDeflate, AFailureAnywhereInThePipelineEndsTheStreamWithIt) {
    // A read, a write or the caller's own callback failing half way: the failure reaches the caller, and every
    // thread of the pipeline has ended (the test would hang or crash otherwise).
    const Bytes data = Mixed(9u << 20, 11);
    constexpr std::int64_t None = std::numeric_limits<std::int64_t>::max();
    struct Case {
        const char* what;
        std::int64_t readLimit, writeLimit, stopAfter;
        const char* message;
    };
    for (const Case& c : {Case{"read", 4 << 20, None, None, "Stream read error"},
                          Case{"first read", 0, None, None, "Stream read error"},
                          Case{"write", None, 3 << 20, None, "Stream write error"},
                          Case{"callback", None, None, 2 << 20, "stopped"}}) {
        for (int threads : {1, 2, 4}) {
            SCOPED_TRACE(std::string(c.what) + " on " + std::to_string(threads));
            TFailingStream source(data, c.readLimit, None), target({}, None, c.writeLimit);
            TCompressOptions options;
            options.Threads = threads;
            std::int64_t last = 0;
            EXPECT_EQ(Message([&] {
                          DeflateStream(source, static_cast<std::int64_t>(data.size()), target, options,
                                        [&](std::int64_t consumed) {
                                            EXPECT_GT(consumed, last);
                                            last = consumed;
                                            if (consumed >= c.stopAfter) {
                                                throw std::runtime_error("stopped");
                                            }
                                        });
                      }),
                      c.message);
        }
    }
}

TEST(ParallelDeflate, OneBlockEntriesAreTheSameBytesAsOneZlibCall) {
    // What fits one block is one deflate call at level 9, as every entry used to be.
    const Bytes text = Mixed(500000, 3);
    EXPECT_EQ(Compressed(text, 2), Zlib(text));
    EXPECT_EQ(Compressed(Bytes(), 2), (Bytes{0x78, 0xDA, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01}));
}

TEST(ParallelDeflate, NoiseCompressesNoWorseThanGzipLevel9ByMoreThanHalfAPercent) {
    Bytes noise(3 << 20);
    std::uint32_t seed = 99;
    for (std::size_t i = 0; i < noise.size(); ++i) {
        seed = seed * 1103515245u + 12345u;
        // Byte values a little skewed, as in compressed video: level 9 saves under one percent.
        noise[i] = std::uint8_t(i % 8 == 0 ? (seed >> 24) & 0x0F : (seed >> 16) & 0xFF);
    }
    const double ours = static_cast<double>(Compressed(noise, 2).size());
    const double reference = static_cast<double>(Zlib(noise).size());
    EXPECT_LE(ours, reference * 1.005);
}

TEST(LegacyFiles, InstallerAndProjectWrittenBeforeReadExactlyAsThen) {
    TempDir dir;
    TDecompileStream installer;
    {
        TFileStream file(FixturePath("legacy-installer.exe"), TFileStream::Mode::OpenReadShared);
        Check(file.Status());
        Check(installer.Decompile(file));
    }
    ASSERT_EQ(installer.Count(), 5);
    EXPECT_EQ(Check(installer.GetStream(0, false))->AsString(), ReadFileText(FixturePath("stub.bin")));
    struct Expected {
        TInstallerEntry entry;
        const char* source;
    };
    for (const Expected& e :
         {Expected{TInstallerEntry::Movie, "clip.flv"}, Expected{TInstallerEntry::Player, "FLVPlayer.swf"},
          Expected{TInstallerEntry::Script, "swfobject.js"}}) {
        SCOPED_TRACE(e.source);
        const std::string path = dir / InstalledFileName(e.entry, MovieKindOf("clip.flv"));
        Check(ExtractInstallerEntry(installer, e.entry, path));
        EXPECT_EQ(ReadFileText(path), ReadFileText(FixturePath(e.source)));
    }
    Check(ExtractInstallerEntry(installer, TInstallerEntry::Project, dir / "entry.qvtx"));

    for (const std::string& projectFile : {dir / "entry.qvtx", FixturePath("legacy.qvtx")}) {
        SCOPED_TRACE(projectFile);
        TProject project(dir / "work");
        Check(project.LoadFromFile(projectFile));
        EXPECT_EQ(project.GUID, "{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}");
        EXPECT_EQ(project.FileTitle, "Fixture Sea");
        EXPECT_EQ(project.FlashFiles.Lines, std::vector<std::string>{"clip.flv"});
        EXPECT_EQ(project.BackgroundColor, TColor(0x00402010));
        EXPECT_EQ(project.TextBGColor, TColor(0x00800000));
        EXPECT_TRUE(project.ShowLicense && project.ShowText && project.Loop);
        EXPECT_EQ(project.License.Lines, (std::vector<std::string>{"Fixture licence, line one", "Line two"}));
        EXPECT_EQ(project.Text.Lines, std::vector<std::string>{"Visit the sea"});
        EXPECT_EQ(project.URL, "http://www.tessary.example/sea");
    }
}

TEST(LegacyFiles, AProjectWhoseLicenceClaimWasChangedFailsToLoad) {
    TempDir dir;
    std::string bytes = ReadFileText(FixturePath("legacy.qvtx"));
    // The directory's second pair is the licence: its uncompressed size sits 16 bytes before the end.
    const std::size_t at = bytes.size() - 16;
    bytes[at] = static_cast<char>(bytes[at] + 1);
    WriteFileText(dir / "changed.qvtx", bytes);
    TProject project(dir / "work");
    EXPECT_EQ(Message([&] { Check(project.LoadFromFile(dir / "changed.qvtx")); }), "Stream read error");
    EXPECT_EQ(dir.List(), std::vector<std::string>{"changed.qvtx"});
}
