/*
 * Makes a random GUID from sixteen bytes of the system's random source.
 */
#include "core/Guid.h"

#include <random>

namespace tessary {

TGuid CreateGuid() {
    static std::random_device device;
    std::uint8_t b[16];
    for (auto& byte : b) {
        byte = static_cast<std::uint8_t>(device());
    }
    // 0xA7 becomes 0x47 here, and 0xFF becomes 0xBF below.
    b[6] = static_cast<std::uint8_t>((b[6] & 0x0F) | 0x40); // version 4
    b[8] = static_cast<std::uint8_t>((b[8] & 0x3F) | 0x80); // RFC 4122 variant
    TGuid g;
    // High byte first, so b[6] opens the third group with its 4.
    g.Data1 = (std::uint32_t(b[0]) << 24) | (std::uint32_t(b[1]) << 16) | (std::uint32_t(b[2]) << 8) | b[3];
    g.Data2 = static_cast<std::uint16_t>((b[4] << 8) | b[5]);
    g.Data3 = static_cast<std::uint16_t>((b[6] << 8) | b[7]);
    for (int i = 0; i < 8; ++i) {
        g.Data4[i] = b[8 + i];
    }
    return g;
}

} // namespace tessary
