/*
 * Feeds the same bytes and the same starting value to BitwiseCrc32 and to zlib's crc32 through two
 * helpers of one shape, and expects equal results.
 */
#include "installer/Crc32.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

using namespace tessary;

namespace {

std::uint32_t ZlibCrc(std::uint32_t crc, const std::string& text) {
    return static_cast<std::uint32_t>(
        crc32(crc, reinterpret_cast<const Bytef*>(text.data()), static_cast<uInt>(text.size())));
}

std::uint32_t OurCrc(std::uint32_t crc, const std::string& text) {
    return BitwiseCrc32(crc, reinterpret_cast<const unsigned char*>(text.data()), text.size());
}

} // namespace

// The stub answers zlib's crc32 with this one: it must give zlib's values, started afresh or continued.
TEST(BitwiseCrc32, GivesZlibsValues) {
    std::string all(256, '\0');
    for (int i = 0; i < 256; ++i) {
        all[i] = static_cast<char>(i);
    }
    EXPECT_EQ(OurCrc(0, "123456789"), 0xCBF43926u) << "the standard check value";
    for (const std::string& text : {std::string(), std::string("a"), std::string(1000, '\xFF'), all}) {
        SCOPED_TRACE(text.size());
        EXPECT_EQ(OurCrc(0, text), ZlibCrc(0, text));
        EXPECT_EQ(OurCrc(0x12345678u, text), ZlibCrc(0x12345678u, text));
    }
    // The checksum of the first 100 bytes, passed on as the start for the other 156, must equal
    // one pass over all 256.
    EXPECT_EQ(OurCrc(OurCrc(0, all.substr(0, 100)), all.substr(100)), ZlibCrc(0, all));
}
