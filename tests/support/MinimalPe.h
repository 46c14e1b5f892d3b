// The smallest image that signing tools accept as a Windows program: headers only, no sections. Stands in for the
// installer program where a test needs a real PE layout (certificate tables, signing).
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

namespace tessary::test {

constexpr std::uint32_t PeHeaderAt = 0x40;
constexpr std::uint32_t PeHeadersSize = 0x200;

// The offset of the security entry (file offset, size) of the data directories.
inline std::uint32_t SecurityEntryAt(bool pe32Plus) {
    return PeHeaderAt + 4 + 20 + (pe32Plus ? 112 : 96) + 8 * 4;
}

inline void PutLe(std::string& b, std::size_t at, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        b[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

inline std::string MinimalPe(bool pe32Plus = false, std::uint32_t directories = 16) {
    std::string b(PeHeadersSize, '\0');
    b[0] = 'M', b[1] = 'Z';
    PutLe(b, 0x3C, PeHeaderAt, 4);
    std::memcpy(&b[PeHeaderAt], "PE\0\0", 4);
    const std::size_t file = PeHeaderAt + 4;
    const std::uint16_t optionalSize = pe32Plus ? 240 : 224;
    PutLe(b, file + 0, pe32Plus ? 0x8664 : 0x14C, 2);   // machine
    PutLe(b, file + 16, optionalSize, 2);               // size of the optional header
    PutLe(b, file + 18, pe32Plus ? 0x0022 : 0x0102, 2); // an executable image
    const std::size_t o = file + 20;
    PutLe(b, o, pe32Plus ? 0x20B : 0x10B, 2); // magic
    if (pe32Plus) {
        PutLe(b, o + 24, 0x140000000ull, 8); // image base
    } else {
        PutLe(b, o + 28, 0x400000, 4);
    }
    PutLe(b, o + 32, 0x1000, 4);                         // section alignment
    PutLe(b, o + 36, 0x200, 4);                          // file alignment
    PutLe(b, o + 40, 4, 2);                              // operating system version
    PutLe(b, o + 48, pe32Plus ? 5 : 4, 2);               // subsystem version
    PutLe(b, o + 56, 0x1000, 4);                         // size of the image
    PutLe(b, o + 60, PeHeadersSize, 4);                  // size of the headers
    PutLe(b, o + 68, 2, 2);                              // a window program
    PutLe(b, o + (pe32Plus ? 108 : 92), directories, 4); // number of data directories
    return b;
}

} // namespace tessary::test
