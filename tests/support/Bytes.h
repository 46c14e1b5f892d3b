// Byte strings for tests that lay out packages by hand.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace tessary::test {

using Bytes = std::vector<std::uint8_t>;

inline Bytes Le32(std::int32_t v) {
    auto u = static_cast<std::uint32_t>(v);
    return {std::uint8_t(u), std::uint8_t(u >> 8), std::uint8_t(u >> 16), std::uint8_t(u >> 24)};
}

inline Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes r;
    for (const auto& p : parts) {
        r.insert(r.end(), p.begin(), p.end());
    }
    return r;
}

} // namespace tessary::test
