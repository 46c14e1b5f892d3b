// Drives our inflater as a reader does: input handed over inStep bytes at a time, output taken with room for
// outStep bytes at a time, until the stream ends, proves damaged, waits for input that is not there, or (with a cap)
// has given more output than the caller wants to look at.
#pragma once

#include "core/Inflate.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tessary::test {

struct TInflated {
    TInflater::TStep Status = TInflater::TStep::NeedInput;
    std::vector<std::uint8_t> Output;
    std::size_t Left = 0; // input not taken, when it stopped
    bool Capped = false;  // stopped at the cap, not at the stream's end or fault
};

inline TInflated InflateInPieces(const std::vector<std::uint8_t>& z, std::size_t inStep, std::size_t outStep,
                                 std::size_t cap = SIZE_MAX) {
    TInflater inflater;
    TInflated r;
    std::size_t fed = 0;
    const std::uint8_t* in = z.data();
    std::size_t inSize = 0;
    std::vector<std::uint8_t> room(outStep);
    for (;;) {
        if (inSize == 0 && fed < z.size()) {
            in = z.data() + fed;
            inSize = std::min(inStep, z.size() - fed);
            fed += inSize;
        }
        std::uint8_t* out = room.data();
        std::size_t outSize = room.size();
        r.Status = inflater.Inflate(in, inSize, out, outSize);
        r.Output.insert(r.Output.end(), room.data(), out);
        r.Left = inSize + (z.size() - fed);
        if (r.Output.size() > cap) {
            r.Capped = true;
            return r;
        }
        if (r.Status == TInflater::TStep::End || r.Status == TInflater::TStep::Damaged ||
            (r.Status == TInflater::TStep::NeedInput && fed == z.size())) {
            return r;
        }
    }
}

} // namespace tessary::test
