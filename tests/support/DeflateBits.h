// Deflate streams written bit by bit, for tests that need a stream no compressor writes: a block of every type,
// code lengths of one's choosing, damage in a chosen place (RFC 1951).
#pragma once

#include "support/Bytes.h"

#include <zlib.h>

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

namespace tessary::test {

// Deflate's bits, least significant first; Huffman codes go most significant bit first (RFC 1951, 3.1.1).
struct TBits {
    Bytes Data;
    std::uint32_t Acc = 0;
    int Count = 0;

    TBits& Put(std::uint32_t value, int bits) {
        for (int i = 0; i < bits; ++i) {
            Acc |= ((value >> i) & 1) << Count;
            if (++Count == 8) {
                Data.push_back(static_cast<std::uint8_t>(Acc));
                Acc = 0;
                Count = 0;
            }
        }
        return *this;
    }
    TBits& Code(std::uint32_t code, int bits) {
        for (int i = bits - 1; i >= 0; --i) {
            Put((code >> i) & 1, 1);
        }
        return *this;
    }
    TBits& Align() {
        if (Count > 0) {
            Put(0, 8 - Count);
        }
        return *this;
    }
    // As a zlib stream (78 9C ... Adler-32) whose check is that of output.
    Bytes Zlib(const Bytes& output) {
        Align();
        const uLong adler = adler32(1, output.data(), static_cast<uInt>(output.size()));
        return Cat(
            {{0x78, 0x9C},
             Data,
             {std::uint8_t(adler >> 24), std::uint8_t(adler >> 16), std::uint8_t(adler >> 8), std::uint8_t(adler)}});
    }
};

// The canonical code of a set of lengths (RFC 1951, 3.2.2): codes[symbol].
inline std::vector<std::uint32_t> Canonical(const std::vector<int>& lengths) {
    int perLength[16] = {};
    for (int l : lengths) {
        ++perLength[l];
    }
    perLength[0] = 0;
    std::uint32_t next[16] = {};
    std::uint32_t code = 0;
    for (int bits = 1; bits < 16; ++bits) {
        code = (code + perLength[bits - 1]) << 1;
        next[bits] = code;
    }
    std::vector<std::uint32_t> codes(lengths.size());
    for (std::size_t s = 0; s < lengths.size(); ++s) {
        if (lengths[s] > 0) {
            codes[s] = next[lengths[s]]++;
        }
    }
    return codes;
}

// A dynamic block's header for the given literal/length and distance lengths, each length sent as itself with a
// code length code of 4 bits for 0-12 and 5 bits for 13-18 (a complete set), or with the code length code given.
struct TDynamic {
    std::vector<int> Lit, Dist;
    std::vector<std::uint32_t> LitCodes, DistCodes;

    TDynamic(TBits& bits, bool last, std::vector<int> lit, std::vector<int> dist,
             std::vector<int> codeLengthLengths = {}, std::vector<int> sent = {})
        : Lit(std::move(lit)), Dist(std::move(dist)), LitCodes(Canonical(Lit)), DistCodes(Canonical(Dist)) {
        static const int order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
        if (codeLengthLengths.empty()) {
            for (int s = 0; s < 19; ++s) {
                codeLengthLengths.push_back(s < 13 ? 4 : 5);
            }
        }
        if (sent.empty()) {
            sent.insert(sent.end(), Lit.begin(), Lit.end());
            sent.insert(sent.end(), Dist.begin(), Dist.end());
        }
        bits.Put(last, 1).Put(2, 2).Put(static_cast<std::uint32_t>(Lit.size() - 257), 5);
        bits.Put(static_cast<std::uint32_t>(Dist.size() - 1), 5).Put(19 - 4, 4);
        for (int s : order) {
            bits.Put(codeLengthLengths[s], 3);
        }
        const auto codes = Canonical(codeLengthLengths);
        for (int s : sent) {
            bits.Code(codes[s], codeLengthLengths[s]);
        }
    }
    void Literal(TBits& bits, int symbol) const { bits.Code(LitCodes[symbol], Lit[symbol]); }
    void Distance(TBits& bits, int symbol) const { bits.Code(DistCodes[symbol], Dist[symbol]); }
};

inline std::vector<int> Lengths(std::size_t n, std::initializer_list<std::pair<int, int>> set) {
    std::vector<int> r(n, 0);
    for (auto [symbol, length] : set) {
        r[static_cast<std::size_t>(symbol)] = length;
    }
    return r;
}

// A fixed block (RFC 1951, 3.2.6): literal/length symbol's code.
inline void Fixed(TBits& bits, int symbol) {
    if (symbol < 144) {
        bits.Code(0x30 + symbol, 8);
    } else if (symbol < 256) {
        bits.Code(0x190 + symbol - 144, 9);
    } else if (symbol < 280) {
        bits.Code(symbol - 256, 7);
    } else {
        bits.Code(0xC0 + symbol - 280, 8);
    }
}
} // namespace tessary::test
