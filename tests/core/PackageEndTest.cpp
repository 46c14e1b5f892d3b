// Finding the package in front of a PE certificate table, on images laid out here byte by byte.
#include "core/PackageEnd.h"
#include "core/CompileUnit.h"
#include "core/DecompileUnit.h"
#include "core/Exceptions.h"

#include "support/MinimalPe.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace tessary;
using namespace tessary::test;

namespace {
// Goes by iterators and not by a C string, so zero bytes inside an image are kept.
TMemoryStream Stream(const std::string& s) {
    return TMemoryStream(std::vector<std::uint8_t>(s.begin(), s.end()));
}

// An installer as the builder lays it out: the program plain, then compressed entries, then the trailer.
std::string Installer(const std::string& program, const std::string& movie = "FWS movie bytes") {
    // Entry order matters to the tests below: the program is entry 0, the project text entry 1 and
    // the movie entry 2. They expect a count of three and fetch the movie by index 2. The program
    // is stored plain, so the package begins with its bytes and can be read as a PE image.
    TCompileStream writer;
    TMemoryStream head = Stream(program), project = Stream("[Project]\r\nFileTitle=Sea\r\n"), body = Stream(movie);
    writer.AddStream(head, false);
    writer.AddStream(project, true);
    writer.AddStream(body, true);
    return writer.Compile().AsString();
}

// A place and length as they go into the security entry. Both are 64-bit here but are written as
// 4-byte fields, so values must fit 32 bits.
struct TTable {
    std::int64_t Offset;
    std::int64_t Size;
};

// What signing does: zeros up to 8-byte alignment, the table, and its offset and size in the security entry.
// A table given explicitly is written into the entry as it is, for layouts no signing tool makes.
std::string Sign(std::string file, bool pe32Plus, std::size_t tableBytes = 40, std::size_t zerosAfter = 0,
                 std::optional<TTable> entry = std::nullopt) {
    // A file of 1003 bytes gets five zeros and its table starts at 1008; a length already
    // divisible by 8 gets none.
    while (file.size() % 8) {
        file.push_back('\0');
    }
    const std::size_t offset = file.size();
    std::string table(tableBytes, '\x5A');
    // The three fields are the PE certificate header: total length, revision and type. What
    // follows is filler, as no signature is verified here.
    PutLe(table, 0, tableBytes, 4);
    PutLe(table, 4, 0x0200, 2);
    PutLe(table, 6, 0x0002, 2);
    // The extra zeros lie outside the size written below, so the file then ends after the table
    // does.
    file += table + std::string(zerosAfter, '\0');
    const TTable written = entry.value_or(TTable{std::int64_t(offset), std::int64_t(tableBytes)});
    // The entry sits in the program's header at the front of the file, so signing changes bytes
    // there without moving anything. Unlike other PE directories, it holds a file offset, not an
    // address in the loaded image.
    PutLe(file, SecurityEntryAt(pe32Plus), static_cast<std::uint64_t>(written.Offset), 4);
    PutLe(file, SecurityEntryAt(pe32Plus) + 4, static_cast<std::uint64_t>(written.Size), 4);
    return file;
}
} // namespace

// Runs each layout as PE32 and PE32+, because the security entry sits at a different place in
// each. The extent found is then handed to the reader, which shows that the end is usable as well
// as equal to a number.
TEST(PackageEnd, SignedAndUnsignedLayouts) {
    struct Case {
        const char* name;
        std::function<std::string(const std::string& package, bool pe32Plus, const std::string& movie)> make;
        bool isSigned;
        bool endsAtPackage; // else at the file's end
    };
    const Case cases[] = {
        {"unsigned", [](const std::string& p, bool, const std::string&) { return p; }, false, true},
        {"signed", [](const std::string& p, bool plus, const std::string&) { return Sign(p, plus); }, true, true},
        {"signed, zeros after the table",
         [](const std::string& p, bool plus, const std::string&) { return Sign(p, plus, 40, 7); }, true, true},
        {"eight zeros after the table are not padding",
         [](const std::string& p, bool plus, const std::string&) { return Sign(p, plus, 40, 8); }, false, false},
        {"table past the file's end",
         [](const std::string& p, bool plus, const std::string&) {
             // The same rounding as in Sign, so the offset is right and only the size is wrong: 48
             // claimed for 40 written puts the table's end 8 bytes behind the file's.
             const std::int64_t at = std::int64_t((p.size() + 7) / 8 * 8);
             return Sign(p, plus, 40, 0, TTable{at, 48});
         },
         false, false},
        {"table starting past the file's end",
         [](const std::string& p, bool plus, const std::string&) {
             // The offset still fits a signed 32-bit number, but offset plus 40 does not, so the
             // sum has to be formed in a wider type.
             return Sign(p, plus, 40, 0, TTable{0x7FFFFFF0, 40});
         },
         false, false},
        {"table that ends before the file does (the program's own signature)",
         [](const std::string&, bool plus, const std::string& movie) {
             // The program is signed before it is packed. Its table therefore lies inside entry 0
             // with the other entries behind it, and the package reaches the end of the file.
             return Installer(Sign(MinimalPe(plus), plus), movie);
         },
         false, true},
        {"table overlapping the trailer of an unsigned package",
         [](const std::string& p, bool plus, const std::string&) {
             std::string file = p;
             // The last 6 bytes are the 4-byte count and half of the last stored size. This table
             // ends exactly where the file does, so its end alone cannot tell it from a real one.
             PutLe(file, SecurityEntryAt(plus), file.size() - 6, 4);
             PutLe(file, SecurityEntryAt(plus) + 4, 6, 4);
             return file;
         },
         false, true},
        {"signed, its trailer damaged",
         [](const std::string& p, bool plus, const std::string&) {
             std::string file = p;
             // Changes the low byte of the count, turning 3 into 0x33, which is 51. The table
             // itself is sound, so the file still counts as signed.
             file[file.size() - 4] = 0x33;
             return Sign(file, plus);
         },
         true, false},
    };
    for (bool pe32Plus : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (pe32Plus ? " (PE32+)" : " (PE32)"));
            // Package lengths with each remainder modulo 8, so every amount of alignment padding is met.
            for (std::size_t extra = 0; extra < 8; ++extra) {
                const std::string movie = "FWS" + std::string(extra, 'x');
                const std::string package = Installer(MinimalPe(pe32Plus), movie);
                const std::string file = c.make(package, pe32Plus, movie);
                TMemoryStream stream = Stream(file);
                const TPackageExtent extent = FindPackageExtent(stream);
                EXPECT_EQ(extent.Signed, c.isSigned) << extra;
                // The damaged trailer case meets neither branch: it is signed but has no package
                // end to compare with, so its End is left unchecked.
                if (c.endsAtPackage && c.isSigned) {
                    // The length is taken before signing, so the alignment zeros must be left out
                    // of the extent together with the table.
                    EXPECT_EQ(extent.End, std::int64_t(package.size())) << extra;
                } else if (!c.isSigned) {
                    EXPECT_EQ(extent.End, std::int64_t(file.size())) << extra;
                }
                // The movie is the last entry, so a wrong end would show in it or in the count.
                if (c.endsAtPackage) {
                    TDecompileStream reader;
                    Check(reader.Decompile(stream, extent.End));
                    ASSERT_EQ(reader.Count(), 3);
                    EXPECT_EQ(Check(reader.GetStream(2, true))->AsString(), movie);
                }
            }
        }
    }
}

// Files whose headers cannot lead to a certificate table must come back unsigned and whole,
// without an exception, down to the empty file with its end at 0.
TEST(PackageEnd, FilesThatAreNoPeImage) {
    const std::string package = Installer(MinimalPe());
    struct Case {
        const char* name;
        std::string file;
    };
    // The damaged images start as properly signed files and then have one header field changed, so
    // the unsigned answer comes from that field.
    std::string noSignature = Sign(package, false);
    noSignature[PeHeaderAt] = 'X';
    std::string romMagic = Sign(package, false);
    // The optional header follows the 4-byte signature and the 20-byte file header, hence 24. Its
    // first two bytes are 0x10B for PE32 and 0x20B for PE32+; 0x107 is neither.
    PutLe(romMagic, PeHeaderAt + 24, 0x107, 2);
    // Four directories have indexes 0 to 3, while the security entry is index 4. Sign still writes
    // its numbers there, but they must not be taken for an entry.
    std::string fewDirectories = Sign(Installer(MinimalPe(false, 4)), false);
    std::string headerPastEnd = Sign(package, false);
    // Offset 0x3C holds the pointer to the PE header. This value is near 4 GiB unsigned and -256
    // when read as signed, so it tests both ends of the range check.
    PutLe(headerPastEnd, 0x3C, 0xFFFFFF00u, 4);
    std::string shortOptional = Sign(package, false);
    // This field is the optional header's size. In PE32 the directories start at byte 96 and the
    // security entry takes bytes 128 to 135, so a size of 96 leaves it outside the header.
    PutLe(shortOptional, PeHeaderAt + 4 + 16, 96, 2);
    const Case cases[] = {
        {"empty", ""},
        {"MZ alone", "MZ"},
        {"a project file", Installer("[Project]")},
        {"no PE signature", noSignature},
        {"unknown optional header", romMagic},
        {"no security entry", fewDirectories},
        {"header pointer past the end", headerPastEnd},
        {"optional header too short", shortOptional},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TMemoryStream stream = Stream(c.file);
        const TPackageExtent extent = FindPackageExtent(stream);
        EXPECT_FALSE(extent.Signed);
        EXPECT_EQ(extent.End, std::int64_t(c.file.size()));
    }
}

// A package fills its extent when the stored sizes, 8 bytes for each entry and the 4-byte count
// add up to it exactly. One byte too many or too few breaks the sum.
TEST(PackageEnd, TrailerMustFillTheExtent) {
    const std::string package = Installer(MinimalPe());
    std::string zeroCount = package;
    PutLe(zeroCount, zeroCount.size() - 4, 0, 4);
    std::string negativeSize = package;
    // Steps back over the count and the last pair to that pair's first field, the movie's
    // uncompressed size, which becomes -1.
    PutLe(negativeSize, negativeSize.size() - 4 - 8, 0xFFFFFFFFu, 4);
    std::string hugeCount = package;
    // Eight bytes for each of 0x7FFFFFFF entries come to nearly 16 GiB; in 32-bit arithmetic the
    // product would wrap to -8.
    PutLe(hugeCount, hugeCount.size() - 4, 0x7FFFFFFF, 4);
    struct Case {
        const char* name;
        std::string file;
        bool fills;
    };
    // An added "x" shifts the count's window by one byte: 3 followed by "x" reads as 0x78000000.
    // With the first byte gone the trailer is intact, but its sizes ask for one byte more than
    // there is.
    const Case cases[] = {
        {"a package", package, true},
        {"a package and one byte more", package + "x", false},
        {"a package with its first byte gone", package.substr(1), false},
        {"count zero", zeroCount, false},
        {"negative size", negativeSize, false},
        {"count larger than the file", hugeCount, false},
        {"zeros", std::string(4096, '\0'), false},
        {"a program alone", MinimalPe(), false},
        {"text", "not a package at all, just text\n", false},
        {"too short", "\x01\0\0\0", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TMemoryStream stream = Stream(c.file);
        EXPECT_EQ(PackageFillsExtent(stream, stream.Size()), c.fills);
    }
}

TEST(PackageEnd, DecompileReadsOnlyTheExtent) {
    const std::string package = Installer(MinimalPe());
    TMemoryStream stream = Stream(package + "certificates follow here");
    TDecompileStream reader;
    Check(reader.Decompile(stream, std::int64_t(package.size())));
    ASSERT_EQ(reader.Count(), 3);
    EXPECT_EQ(Check(reader.GetStream(0, false))->AsString(), MinimalPe());
    EXPECT_EQ(Check(reader.GetStream(2, true))->AsString(), "FWS movie bytes");
    // An extent must lie between 0 and the stream's size; the values just outside both limits are
    // refused as read errors.
    for (std::int64_t bad : {std::int64_t(-1), stream.Size() + 1}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(Check(reader.Decompile(stream, bad)), EReadError);
    }
}

TEST(PackageEnd, ProgramCopiedOutOfASignedInstallerDropsItsStaleCertificateEntry) {
    for (bool plus : {false, true}) {
        SCOPED_TRACE(plus ? "PE32+" : "PE32");
        const std::string program = MinimalPe(plus);
        // Signing the whole installer writes the table's place, far behind the program, into the program's header.
        const std::string signedInstaller = Sign(Installer(program), plus);
        // Entry 0 starts at offset 0 and is stored plain, so this prefix is the program, differing
        // only in its security entry.
        const std::string copied = signedInstaller.substr(0, program.size());
        TMemoryStream image = Stream(copied);
        Check(DropStaleCertificateEntry(image));
        EXPECT_EQ(image.AsString(), program) << "the copy is the plain program again";

        // A program signed on its own keeps its signature: its table lies inside it.
        const std::string selfSigned = Sign(program, plus);
        // Here the table ends within the image, so the entry is still true and no byte may change.
        TMemoryStream own = Stream(selfSigned);
        Check(DropStaleCertificateEntry(own));
        EXPECT_EQ(own.AsString(), selfSigned);

        // Input that is not a PE image passes through unchanged and without an error.
        TMemoryStream text = Stream("no program at all");
        Check(DropStaleCertificateEntry(text));
        EXPECT_EQ(text.AsString(), "no program at all");
    }
}
