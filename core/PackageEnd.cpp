#include "core/PackageEnd.h"

#include "core/PackageFormat.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

namespace tessary {

namespace {
// Reads count bytes at offset; false when the stream has fewer.
bool ReadAt(TStream& file, std::int64_t offset, void* buffer, std::int64_t count) {
    if (offset < 0 || file.Seek(offset, TSeekOrigin::Begin) != offset) {
        return false;
    }
    return file.Read(buffer, count) == count;
}

std::uint16_t Le16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

struct TCertificateTable {
    std::int64_t Offset = 0;
    std::int64_t Size = 0;
    std::int64_t EntryAt = 0;    // file offset of the security entry itself
    std::int64_t ChecksumAt = 0; // file offset of the optional header's checksum, which signing tools set
};

// The certificate table named by the security entry of the PE data directories, when the file is a PE image
// whose entry is set. Layout as the PE/COFF format defines it.
std::optional<TCertificateTable> CertificateTableOf(TStream& file) {
    constexpr std::int64_t NewHeaderPointer = 0x3C;
    constexpr std::int64_t FileHeaderSize = 20;
    constexpr std::uint16_t Pe32 = 0x10B, Pe32Plus = 0x20B;
    constexpr std::uint32_t SecurityEntry = 4;

    std::array<std::uint8_t, 64> dos{};
    if (!ReadAt(file, 0, dos.data(), dos.size()) || dos[0] != 'M' || dos[1] != 'Z') {
        return std::nullopt;
    }
    const std::int64_t pe = ReadLe32(dos.data() + NewHeaderPointer);
    // Signature, file header and the optional header up to the end of the security entry of a PE32+ image.
    std::array<std::uint8_t, 4 + FileHeaderSize + 112 + 8 * (SecurityEntry + 1)> headers{};
    if (!ReadAt(file, pe, headers.data(), 4 + FileHeaderSize + 2)) {
        return std::nullopt;
    }
    if (headers[0] != 'P' || headers[1] != 'E' || headers[2] != 0 || headers[3] != 0) {
        return std::nullopt;
    }
    const std::uint16_t optionalSize = Le16(headers.data() + 4 + 16);
    const std::uint8_t* optional = headers.data() + 4 + FileHeaderSize;
    const std::uint16_t magic = Le16(optional);
    if (magic != Pe32 && magic != Pe32Plus) {
        return std::nullopt;
    }
    const std::size_t countAt = magic == Pe32 ? 92 : 108;
    const std::size_t directoriesAt = countAt + 4;
    const std::size_t needed = directoriesAt + 8 * (SecurityEntry + 1);
    if (optionalSize < needed || !ReadAt(file, pe + 4 + FileHeaderSize, headers.data() + 4 + FileHeaderSize,
                                         static_cast<std::int64_t>(needed))) {
        return std::nullopt;
    }
    if (ReadLe32(optional + countAt) <= SecurityEntry) {
        return std::nullopt;
    }
    const std::uint8_t* entry = optional + directoriesAt + 8 * SecurityEntry;
    constexpr std::int64_t ChecksumOffset = 64;
    const std::int64_t optionalAt = pe + 4 + FileHeaderSize;
    TCertificateTable table{ReadLe32(entry), ReadLe32(entry + 4), // a file offset, unlike the other entries
                            optionalAt + static_cast<std::int64_t>(directoriesAt + 8 * SecurityEntry),
                            optionalAt + ChecksumOffset};
    if (table.Offset == 0 || table.Size == 0) {
        return std::nullopt;
    }
    return table;
}

// Signing tools align the table to 8 bytes, with zeros in front of it and, for some, after it.
constexpr std::int64_t Alignment = 8;

bool AllZero(TStream& file, std::int64_t from, std::int64_t to) {
    std::array<std::uint8_t, Alignment> bytes{};
    if (to - from > Alignment || !ReadAt(file, from, bytes.data(), to - from)) {
        return false;
    }
    return std::all_of(bytes.begin(), bytes.begin() + (to - from), [](std::uint8_t b) { return b == 0; });
}
} // namespace

bool IsWindowsProgram(TStream& file, std::uint16_t machine) {
    constexpr std::uint16_t ExecutableImage = 0x0002, Dll = 0x2000, Pe32 = 0x10B;
    std::array<std::uint8_t, 64> dos{};
    std::array<std::uint8_t, 4 + 20 + 2> headers{};
    if (!ReadAt(file, 0, dos.data(), dos.size()) || dos[0] != 'M' || dos[1] != 'Z' ||
        !ReadAt(file, ReadLe32(dos.data() + 0x3C), headers.data(), headers.size())) {
        return false;
    }
    const std::uint16_t characteristics = Le16(headers.data() + 4 + 18);
    return headers[0] == 'P' && headers[1] == 'E' && headers[2] == 0 && headers[3] == 0 &&
           Le16(headers.data() + 4) == machine && (characteristics & ExecutableImage) && !(characteristics & Dll) &&
           (machine != InstallerMachine || Le16(headers.data() + 4 + 20) == Pe32);
}

bool PackageFillsExtent(TStream& file, std::int64_t end) {
    const auto directory = ReadPackageDirectory(file, end);
    return directory && directory.Value().FillsExtent();
}

TPackageExtent FindPackageExtent(TStream& file) {
    const std::int64_t size = file.Size();
    TPackageExtent whole{size, false};
    const auto table = CertificateTableOf(file);
    if (!table || table->Offset > size || table->Size > size - table->Offset) {
        return whole;
    }
    const std::int64_t tableEnd = table->Offset + table->Size;
    if (size - tableEnd >= Alignment || !AllZero(file, tableEnd, size)) {
        return whole;
    }
    // The package ends where the table begins, less the zeros that aligned the table, which its trailer tells.
    for (std::int64_t end = table->Offset; end > 0 && table->Offset - end < Alignment; --end) {
        if (PackageFillsExtent(file, end)) {
            return {end, true};
        }
        if (!AllZero(file, end - 1, end)) {
            break;
        }
    }
    // A table that reaches into a package which fills the whole file is not a certificate table of ours.
    if (PackageFillsExtent(file, size)) {
        return whole;
    }
    return {table->Offset, true}; // signed, and the package in front of the table is damaged
}

TStatus DropStaleCertificateEntry(TStream& image) {
    const auto table = CertificateTableOf(image);
    if (!table || table->Offset + table->Size <= image.Size()) {
        return {};
    }
    const std::uint8_t zeros[8] = {};
    image.SetPosition(table->EntryAt);
    TESSARY_TRY(image.WriteBuffer(zeros, 8));
    image.SetPosition(table->ChecksumAt);
    return image.WriteBuffer(zeros, 4);
}

} // namespace tessary
