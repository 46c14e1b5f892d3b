// Any bytes to zlib's inflate and to ours, each handed input and output room in pieces of sizes taken from the first
// two bytes: both must accept the same streams, give the same bytes (up to where each stopped, when refused) and
// leave the same bytes after a stream's end. With the third byte's low bit set, a stream zlib refuses only for its
// Adler-32 is given the right one and tried again, so that mutated streams are also read to their end.
#include "core/Inflate.h"
#include "support/InflateInPieces.h"

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

using namespace tessary;

namespace {
using Bytes = std::vector<std::uint8_t>;
constexpr std::size_t Cap = 1 << 18; // output beyond this is not compared

struct TRun {
    bool Ended = false;
    bool Capped = false;
    Bytes Output;
    std::size_t Left = 0; // input bytes after the stream's end, at its end
    // zlib's: refused for its Adler-32 alone, the input taken up to the check and the Adler-32 of the output.
    bool BadCheck = false;
    std::size_t Taken = 0;
    uLong Adler = 0;
};

TRun Zlib(const Bytes& z, std::size_t inStep, std::size_t outStep) {
    TRun r;
    z_stream s{};
    if (inflateInit(&s) != Z_OK) {
        __builtin_trap();
    }
    std::size_t fed = 0;
    Bytes room(outStep);
    for (;;) {
        if (s.avail_in == 0 && fed < z.size()) {
            s.next_in = const_cast<Bytef*>(z.data() + fed);
            s.avail_in = static_cast<uInt>(std::min(inStep, z.size() - fed));
            fed += s.avail_in;
        }
        s.next_out = room.data();
        s.avail_out = static_cast<uInt>(room.size());
        const int rc = inflate(&s, Z_NO_FLUSH);
        r.Output.insert(r.Output.end(), room.data(), s.next_out);
        if (r.Output.size() > Cap) {
            r.Capped = true;
            break;
        }
        if (rc == Z_STREAM_END) {
            r.Ended = true;
            r.Left = s.avail_in + (z.size() - fed);
            break;
        }
        if (rc != Z_OK && rc != Z_BUF_ERROR) {
            r.BadCheck = rc == Z_DATA_ERROR && s.msg && std::strcmp(s.msg, "incorrect data check") == 0;
            r.Taken = fed - s.avail_in;
            r.Adler = s.adler;
            break;
        }
        if (s.avail_in == 0 && fed == z.size() && s.avail_out != 0) {
            break; // cut short
        }
    }
    inflateEnd(&s);
    return r;
}

TRun Ours(const Bytes& z, std::size_t inStep, std::size_t outStep) {
    const test::TInflated inflated = test::InflateInPieces(z, inStep, outStep, Cap);
    TRun r;
    r.Output = inflated.Output;
    r.Capped = inflated.Capped;
    r.Ended = !inflated.Capped && inflated.Status == TInflater::TStep::End;
    r.Left = r.Ended ? inflated.Left : 0;
    return r;
}

TRun Compare(const Bytes& z, std::size_t inStep, std::size_t outStep) {
    TRun theirs = Zlib(z, inStep, outStep);
    const TRun ours = Ours(z, inStep, outStep);
    if (theirs.Capped || ours.Capped) {
        const std::size_t n = std::min(theirs.Output.size(), ours.Output.size());
        if (std::memcmp(theirs.Output.data(), ours.Output.data(), n) != 0) {
            __builtin_trap();
        }
        return theirs;
    }
    if (theirs.Ended != ours.Ended || theirs.Output != ours.Output || (ours.Ended && theirs.Left != ours.Left)) {
        __builtin_trap();
    }
    return theirs;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) {
        return 0;
    }
    const std::size_t inStep = data[0] == 0 ? SIZE_MAX : data[0];
    const std::size_t outStep = data[1] == 0 ? 65536 : std::size_t(data[1]) * 7;
    const bool fixCheck = data[2] & 1;
    Bytes z(data + 3, data + size);
    const TRun first = Compare(z, inStep, outStep);
    // zlib stops right at the check: its four bytes are the last four it took.
    if (fixCheck && first.BadCheck && first.Taken >= 4) {
        const uLong adler = first.Adler;
        const std::uint8_t check[4] = {std::uint8_t(adler >> 24), std::uint8_t(adler >> 16), std::uint8_t(adler >> 8),
                                       std::uint8_t(adler)};
        std::memcpy(z.data() + first.Taken - 4, check, 4);
        Compare(z, inStep, outStep);
    }
    return 0;
}
