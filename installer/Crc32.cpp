/*
 * Computes a CRC-32 bit by bit, continuing from an earlier result.
 */
#include "installer/Crc32.h"

namespace tessary {

std::uint32_t BitwiseCrc32(std::uint32_t crc, const unsigned char* data, std::size_t size) {
    crc = ~crc;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit) {
            // The mask is all ones when the low bit is set, otherwise zero.
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

} // namespace tessary
