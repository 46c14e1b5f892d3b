// The CRC-32 of zlib and gzip, a bit at a time: no table, for a program that must stay small and never checks much.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tessary {

// Continues crc over size bytes at data, as zlib's crc32(crc, data, size) does; 0 starts a new one.
std::uint32_t BitwiseCrc32(std::uint32_t crc, const unsigned char* data, std::size_t size);

} // namespace tessary
