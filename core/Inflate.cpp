#include "core/Inflate.h"

#include <bit>
#include <cstring>
#include <memory>

namespace tessary {

// GCC's way to build one function with other optimisation options than the file's; others build it as the rest.
#if defined(__GNUC__) && !defined(__clang__)
#define TESSARY_BUILT_FOR_SPEED __attribute__((optimize("O2")))
#else
#define TESSARY_BUILT_FOR_SPEED
#endif

// The bit reader loads eight input bytes at once as one little-endian word.
static_assert(std::endian::native == std::endian::little);

namespace {

// A table entry: the code's length in bits (low byte), what it is (next byte), a value (high half).
//   Literal: the byte. Base: a length or distance base with (op & 15) extra bits. EndOfBlock.
//   Link: the value is where a sub-table of (op & 15) bits starts; it is indexed by the bits past the root.
//   Invalid: a code that is not allowed (lengths 286/287, distances 30/31, codes left out of an incomplete set).
constexpr std::uint32_t Literal = 0x00;
constexpr std::uint32_t Base = 0x10;
constexpr std::uint32_t EndOfBlock = 0x20;
constexpr std::uint32_t Link = 0x40;
constexpr std::uint32_t Invalid = 0x80;

constexpr std::uint32_t Entry(unsigned bits, std::uint32_t op, unsigned value) {
    return bits | op << 8 | std::uint32_t(value) << 16;
}
constexpr unsigned Op(std::uint32_t e) {
    return (e >> 8) & 0xFF;
}

// RFC 1951, 3.2.5.
constexpr std::uint16_t LengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                          31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::uint8_t LengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                          2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::uint16_t DistanceBase[30] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                            33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                            1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::uint8_t DistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                            6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// RFC 1951, 3.2.7: the order in which the code length code's lengths come.
constexpr std::uint8_t CodeLengthOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

enum class TAlphabet { CodeLengths, LiteralsLengths, Distances };

std::uint32_t SymbolEntry(TAlphabet alphabet, unsigned symbol, unsigned bits) {
    switch (alphabet) {
    case TAlphabet::CodeLengths:
        return Entry(bits, Literal, symbol);
    case TAlphabet::LiteralsLengths:
        if (symbol < 256) {
            return Entry(bits, Literal, symbol);
        }
        if (symbol == 256) {
            return Entry(bits, EndOfBlock, 0);
        }
        if (symbol < 286) {
            return Entry(bits, Base | LengthExtra[symbol - 257], LengthBase[symbol - 257]);
        }
        return Entry(bits, Invalid, 0);
    case TAlphabet::Distances:
        break;
    }
    return symbol < 30 ? Entry(bits, Base | DistanceExtra[symbol], DistanceBase[symbol]) : Entry(bits, Invalid, 0);
}

// Builds the decoding table of a canonical Huffman code (RFC 1951, 3.2.2) given its code lengths: a root table
// indexed by the next root bits of input, with a sub-table for each root entry that starts longer codes. Refuses
// what zlib refuses: an over-subscribed set, and an incomplete one unless it is a single one-bit code of the
// literal/length or distance alphabet. A set with no codes at all gives a table where every code is invalid.
bool BuildTable(const std::uint8_t* lengths, unsigned count, TAlphabet alphabet, std::uint32_t* table,
                unsigned capacity, unsigned root) {
    unsigned perLength[16] = {};
    for (unsigned s = 0; s < count; ++s) {
        ++perLength[lengths[s]];
    }
    perLength[0] = 0;
    unsigned longest = 15;
    while (longest > 0 && perLength[longest] == 0) {
        --longest;
    }
    const unsigned rootSize = 1u << root;
    for (unsigned i = 0; i < rootSize; ++i) {
        table[i] = Entry(1, Invalid, 0);
    }
    if (longest == 0) {
        return true;
    }
    int left = 1;
    for (unsigned bits = 1; bits <= 15; ++bits) {
        left = 2 * left - static_cast<int>(perLength[bits]);
        if (left < 0) {
            return false;
        }
    }
    if (left > 0 && (alphabet == TAlphabet::CodeLengths || longest != 1)) {
        return false;
    }
    unsigned next[16];
    unsigned code = 0;
    for (unsigned bits = 1; bits <= 15; ++bits) {
        code = (code + perLength[bits - 1]) << 1;
        next[bits] = code;
    }
    // Codes are sent most significant bit first and read least significant first: each is stored reversed.
    std::uint16_t codes[288 + 32];
    std::uint8_t groupLongest[1u << 10];
    if (longest > root) {
        std::memset(groupLongest, 0, rootSize);
    }
    for (unsigned s = 0; s < count; ++s) {
        const unsigned bits = lengths[s];
        if (bits == 0) {
            continue;
        }
        unsigned c = next[bits]++;
        unsigned reversed = 0;
        for (unsigned i = 0; i < bits; ++i, c >>= 1) {
            reversed = (reversed << 1) | (c & 1);
        }
        codes[s] = static_cast<std::uint16_t>(reversed);
        if (bits > root && groupLongest[reversed & (rootSize - 1)] < bits) {
            groupLongest[reversed & (rootSize - 1)] = static_cast<std::uint8_t>(bits);
        }
    }
    unsigned used = rootSize;
    for (unsigned s = 0; s < count; ++s) {
        const unsigned bits = lengths[s];
        if (bits == 0) {
            continue;
        }
        const std::uint32_t entry = SymbolEntry(alphabet, s, bits);
        if (bits <= root) {
            for (unsigned i = codes[s]; i < rootSize; i += 1u << bits) {
                table[i] = entry;
            }
            continue;
        }
        const unsigned group = codes[s] & (rootSize - 1);
        if (!(Op(table[group]) & Link)) {
            const unsigned subBits = groupLongest[group] - root;
            if (used + (1u << subBits) > capacity) {
                return false;
            }
            table[group] = Entry(root, Link | subBits, used);
            for (unsigned i = 0; i < (1u << subBits); ++i) {
                table[used + i] = Entry(bits, Invalid, 0);
            }
            used += 1u << subBits;
        }
        const unsigned start = table[group] >> 16;
        const unsigned subSize = 1u << (Op(table[group]) & 15);
        for (unsigned i = codes[s] >> root; i < subSize; i += 1u << (bits - root)) {
            table[start + i] = entry;
        }
    }
    return true;
}

// The entry for the code at the bottom of bits, following a link into its sub-table.
[[gnu::always_inline]] inline std::uint32_t Lookup(const std::uint32_t* table, unsigned root, std::uint64_t bits) {
    std::uint32_t e = table[bits & ((1u << root) - 1)];
    if (e & (Link << 8)) {
        e = table[(e >> 16) + ((bits >> root) & ((1u << (Op(e) & 15)) - 1))];
    }
    return e;
}

inline unsigned Low(std::uint64_t bits, unsigned n) {
    return static_cast<unsigned>(bits) & ((1u << n) - 1);
}

// Copies length bytes from distance back, the copy running over itself when the distance is shorter. With wide set,
// eight bytes at a time and up to seven bytes written past the end.
[[gnu::always_inline]] inline void CopyMatch(std::uint8_t* out, unsigned distance, unsigned length, bool wide) {
    const std::uint8_t* from = out - distance;
    if (wide && distance >= 8) {
        for (std::uint8_t* const end = out + length; out < end; out += 8, from += 8) {
            std::memcpy(out, from, 8);
        }
    } else if (distance == 1) {
        std::memset(out, *from, length);
    } else {
        for (unsigned i = 0; i < length; ++i) {
            out[i] = from[i];
        }
    }
}

std::uint32_t Adler32(std::uint32_t adler, const std::uint8_t* data, std::size_t size) {
    constexpr std::uint32_t Modulus = 65521;
    // The most bytes the sums can take before b might overflow 32 bits (RFC 1950's figures: 255 each, from 65520).
    constexpr std::size_t Run = 5552;
    std::uint32_t a = adler & 0xFFFF;
    std::uint32_t b = adler >> 16;
    while (size > 0) {
        std::size_t n = size < Run ? size : Run;
        size -= n;
        for (; n >= 4; n -= 4, data += 4) {
            a += data[0];
            b += a;
            a += data[1];
            b += a;
            a += data[2];
            b += a;
            a += data[3];
            b += a;
        }
        for (; n > 0; --n) {
            a += *data++;
            b += a;
        }
        a %= Modulus;
        b %= Modulus;
    }
    return b << 16 | a;
}

} // namespace

void TInflater::Reset() {
    FState = TState::Header;
    FLast = false;
    FFixed = false;
    FBits = 0;
    FBitCount = 0;
    FAdler = 1;
    FStoredLeft = 0;
    FHave = 0;
    FPos = 0;
    FDelivered = 0;
}

void TInflater::FixedTables() {
    if (FFixed) {
        return;
    }
    // RFC 1951, 3.2.6.
    std::memset(FLengths, 8, 144);
    std::memset(FLengths + 144, 9, 112);
    std::memset(FLengths + 256, 7, 24);
    std::memset(FLengths + 280, 8, 8);
    BuildTable(FLengths, 288, TAlphabet::LiteralsLengths, FLit, LitTableSize, LitRoot);
    std::memset(FLengths, 5, 32);
    BuildTable(FLengths, 32, TAlphabet::Distances, FDist, DistTableSize, DistRoot);
    FFixed = true;
}

// The fast loop of the Codes state: with 8 input bytes to load and room for the longest match and the wide copy's
// overshoot, one refill covers a literal/length code, its extra bits, a distance code and its extra bits (48 bits at
// most). An entry's time goes here, so the stub, built for size elsewhere, builds this for speed.
TESSARY_BUILT_FOR_SPEED void TInflater::FastCodes(const std::uint8_t*& inRef, const std::uint8_t* const inEnd,
                                        std::uint8_t*& outRef, std::uint8_t* const outEnd, std::uint64_t& bitsRef,
                                        unsigned& countRef) {
    const std::uint8_t* in = inRef;
    std::uint8_t* out = outRef;
    std::uint64_t bits = bitsRef;
    unsigned count = countRef;
    const auto drop = [&](unsigned n) {
        bits >>= n;
        count -= n;
    };
    const std::uint8_t* const fastInEnd = inEnd - (inEnd - in < 8 ? inEnd - in : 8);
    std::uint8_t* const fastOutEnd = outEnd - MaxMatch - 8;
    while (in < fastInEnd && out < fastOutEnd) {
        std::uint64_t word;
        std::memcpy(&word, in, 8);
        bits |= word << count;
        in += (63 - count) >> 3;
        count |= 56;
        std::uint32_t e = Lookup(FLit, LitRoot, bits);
        drop(e & 0xFF);
        if (Op(e) == Literal) {
            *out++ = static_cast<std::uint8_t>(e >> 16);
            // Another literal straight after fits in the same refill more often than not.
            e = Lookup(FLit, LitRoot, bits);
            if (Op(e) != Literal) {
                continue;
            }
            drop(e & 0xFF);
            *out++ = static_cast<std::uint8_t>(e >> 16);
            continue;
        }
        if (Op(e) & Base) {
            const unsigned length = (e >> 16) + Low(bits, Op(e) & 15);
            drop(Op(e) & 15);
            e = Lookup(FDist, DistRoot, bits);
            drop(e & 0xFF);
            if (!(Op(e) & Base)) {
                FState = TState::Bad;
                break;
            }
            const unsigned distance = (e >> 16) + Low(bits, Op(e) & 15);
            drop(Op(e) & 15);
            if (distance > std::size_t(out - FWindow)) {
                FState = TState::Bad;
                break;
            }
            CopyMatch(out, distance, length, true);
            out += length;
            continue;
        }
        FState = Op(e) == EndOfBlock ? (FLast ? TState::Trailer : TState::BlockHeader) : TState::Bad;
        break;
    }
    inRef = in;
    outRef = out;
    bitsRef = bits;
    countRef = count;
}

bool TInflater::Run(const std::uint8_t*& in, const std::uint8_t* const inEnd) {
    std::uint64_t bits = FBits;
    unsigned count = FBitCount;
    std::uint8_t* out = FWindow + FPos;
    std::uint8_t* const outEnd = FWindow + Limit;
    std::uint8_t* summed = out;
    bool starved = false;

    // Tops the bit buffer up a byte at a time from what input there is.
    const auto refill = [&] {
        while (count < 56 && in < inEnd) {
            bits |= std::uint64_t(*in++) << count;
            count += 8;
        }
    };
    const auto drop = [&](unsigned n) {
        bits >>= n;
        count -= n;
    };
    // True when n bits are there; otherwise all input is taken and the caller must wait for more.
    const auto need = [&](unsigned n) {
        refill();
        starved = count < n;
        return !starved;
    };

    while (!starved) {
        switch (FState) {
        case TState::Header: {
            if (!need(16)) {
                break;
            }
            const unsigned cmf = bits & 0xFF;
            const unsigned flg = (bits >> 8) & 0xFF;
            // Deflate, a window of at most 32 KiB, the check, and no preset dictionary.
            if ((cmf & 15) != 8 || (cmf >> 4) > 7 || (cmf * 256 + flg) % 31 != 0 || (flg & 0x20) != 0) {
                FState = TState::Bad;
                break;
            }
            drop(16);
            FState = TState::BlockHeader;
            break;
        }
        case TState::BlockHeader: {
            if (!need(3)) {
                break;
            }
            FLast = bits & 1;
            const unsigned type = (bits >> 1) & 3;
            drop(3);
            if (type == 0) {
                drop(count & 7);
                FState = TState::StoredHeader;
            } else if (type == 1) {
                FixedTables();
                FState = TState::Codes;
            } else if (type == 2) {
                FState = TState::DynamicHeader;
            } else {
                FState = TState::Bad;
            }
            break;
        }
        case TState::StoredHeader: {
            if (!need(32)) {
                break;
            }
            const unsigned length = bits & 0xFFFF;
            if (length != (~(bits >> 16) & 0xFFFF)) {
                FState = TState::Bad;
                break;
            }
            drop(32);
            FStoredLeft = length;
            FState = TState::Stored;
            break;
        }
        case TState::Stored: {
            // What the bit buffer holds first (whole bytes, as the block starts on a byte), then the input itself.
            while (FStoredLeft > 0 && count >= 8 && out < outEnd) {
                *out++ = static_cast<std::uint8_t>(bits);
                drop(8);
                --FStoredLeft;
            }
            if (count == 0) {
                bits = 0;
            }
            if (FStoredLeft > 0 && count == 0 && in < inEnd) {
                std::size_t n = FStoredLeft;
                n = n < std::size_t(outEnd - out) ? n : std::size_t(outEnd - out);
                n = n < std::size_t(inEnd - in) ? n : std::size_t(inEnd - in);
                std::memcpy(out, in, n);
                out += n;
                in += n;
                FStoredLeft -= n;
            }
            if (FStoredLeft == 0) {
                FState = FLast ? TState::Trailer : TState::BlockHeader;
            } else if (out == outEnd) {
                goto full;
            } else {
                starved = true;
            }
            break;
        }
        case TState::DynamicHeader: {
            if (!need(14)) {
                break;
            }
            FLitCount = 257 + (bits & 31);
            FDistCount = 1 + ((bits >> 5) & 31);
            FLengthCount = 4 + ((bits >> 10) & 15);
            drop(14);
            if (FLitCount > 286 || FDistCount > 30) {
                FState = TState::Bad;
                break;
            }
            FHave = 0;
            FState = TState::CodeLengthLengths;
            break;
        }
        case TState::CodeLengthLengths: {
            // The code length code's lengths go in front of where the others will go, in their own order.
            std::uint8_t* const lengths = FLengths + 286 + 30 + 2 - 19;
            if (FHave == 0) {
                std::memset(lengths, 0, 19);
            }
            while (FHave < FLengthCount && need(3)) {
                lengths[CodeLengthOrder[FHave++]] = bits & 7;
                drop(3);
            }
            if (FHave < FLengthCount) {
                break;
            }
            if (!BuildTable(lengths, 19, TAlphabet::CodeLengths, FCodeLength, 1u << CodeLengthRoot, CodeLengthRoot)) {
                FState = TState::Bad;
                break;
            }
            FHave = 0;
            FState = TState::CodeLengths;
            break;
        }
        case TState::CodeLengths: {
            const unsigned total = FLitCount + FDistCount;
            while (FHave < total) {
                refill();
                const std::uint32_t e = FCodeLength[bits & ((1u << CodeLengthRoot) - 1)];
                const unsigned n = e & 0xFF;
                const unsigned symbol = e >> 16;
                if (n > count) {
                    starved = true;
                    break;
                }
                if (Op(e) == Invalid) {
                    FState = TState::Bad;
                    break;
                }
                if (symbol < 16) {
                    FLengths[FHave++] = static_cast<std::uint8_t>(symbol);
                    drop(n);
                    continue;
                }
                // 16: the previous length 3-6 times; 17: zero 3-10 times; 18: zero 11-138 times.
                const unsigned extra = symbol == 16 ? 2 : symbol == 17 ? 3 : 7;
                if (n + extra > count) {
                    starved = true;
                    break;
                }
                const unsigned times = (symbol == 18 ? 11 : 3) + Low(bits >> n, extra);
                if ((symbol == 16 && FHave == 0) || FHave + times > total) {
                    FState = TState::Bad;
                    break;
                }
                std::memset(FLengths + FHave, symbol == 16 ? FLengths[FHave - 1] : 0, times);
                FHave += times;
                drop(n + extra);
            }
            if (FState != TState::CodeLengths || FHave < total) {
                break;
            }
            FFixed = false;
            if (FLengths[256] == 0 ||
                !BuildTable(FLengths, FLitCount, TAlphabet::LiteralsLengths, FLit, LitTableSize, LitRoot) ||
                !BuildTable(FLengths + FLitCount, FDistCount, TAlphabet::Distances, FDist, DistTableSize, DistRoot)) {
                FState = TState::Bad;
                break;
            }
            FState = TState::Codes;
            break;
        }
        case TState::Codes: {
            FastCodes(in, inEnd, out, outEnd, bits, count);
            // The fast loop may leave bits above count that are the next input byte's; they must not be
            // there when input is next read past the bit buffer.
            bits &= (std::uint64_t(1) << count) - 1;
            if (FState != TState::Codes) {
                break;
            }
            // One code, or one length and distance pair, at a time, each taken whole or not at all.
            if (std::size_t(outEnd - out) < MaxMatch) {
                goto full;
            }
            refill();
            std::uint32_t e = Lookup(FLit, LitRoot, bits);
            unsigned used = e & 0xFF;
            if (used > count) {
                starved = true;
                break;
            }
            if (Op(e) == Literal) {
                *out++ = static_cast<std::uint8_t>(e >> 16);
                drop(used);
                break;
            }
            if (!(Op(e) & Base)) {
                FState = Op(e) == EndOfBlock ? (FLast ? TState::Trailer : TState::BlockHeader) : TState::Bad;
                drop(used);
                break;
            }
            if (used + (Op(e) & 15) > count) {
                starved = true;
                break;
            }
            const unsigned length = (e >> 16) + Low(bits >> used, Op(e) & 15);
            used += Op(e) & 15;
            e = Lookup(FDist, DistRoot, bits >> used);
            if (used + (e & 0xFF) > count) {
                starved = true;
                break;
            }
            if (!(Op(e) & Base)) {
                FState = TState::Bad;
                break;
            }
            used += e & 0xFF;
            if (used + (Op(e) & 15) > count) {
                starved = true;
                break;
            }
            const unsigned distance = (e >> 16) + Low(bits >> used, Op(e) & 15);
            used += Op(e) & 15;
            if (distance > std::size_t(out - FWindow)) {
                FState = TState::Bad;
                break;
            }
            CopyMatch(out, distance, length, false);
            out += length;
            drop(used);
            break;
        }
        case TState::Trailer: {
            drop(count & 7);
            if (!need(32)) {
                break;
            }
            FAdler = Adler32(FAdler, summed, out - summed);
            summed = out;
            const std::uint32_t check = static_cast<std::uint32_t>(bits);
            if (FAdler != (check >> 24 | (check >> 8 & 0xFF00) | (check << 8 & 0xFF0000) | check << 24)) {
                FState = TState::Bad;
                break;
            }
            drop(32);
            // Whole bytes past the stream go back to the caller's input. They all came from this call's: bytes
            // held over from an earlier call are those a code still waited for, or ones handed back by it.
            in -= count / 8 < std::size_t(in - FInStart) ? count / 8 : std::size_t(in - FInStart);
            bits = 0;
            count = 0;
            FState = TState::Done;
            goto full;
        }
        case TState::Done:
        case TState::Bad:
            goto full;
        }
    }
full:
    FAdler = Adler32(FAdler, summed, out - summed);
    FBits = bits;
    FBitCount = count;
    FPos = static_cast<std::size_t>(out - FWindow);
    return starved;
}

TInflater::TStep TInflater::Inflate(const std::uint8_t*& in, std::size_t& inSize, std::uint8_t*& out,
                                      std::size_t& outSize) {
    const std::uint8_t* const inEnd = in + inSize;
    FInStart = in;
    bool starved = false;
    TStep status;
    for (;;) {
        const std::size_t pending = FPos - FDelivered;
        const std::size_t n = pending < outSize ? pending : outSize;
        if (n > 0) {
            std::memcpy(out, FWindow + FDelivered, n);
            out += n;
            outSize -= n;
            FDelivered += n;
        }
        if (FDelivered < FPos) {
            // The whole bytes in the bit buffer that came from this call go back, so that none past the stream's
            // end is ever held over to a later call whose input it did not come from.
            const std::size_t taken = static_cast<std::size_t>(in - FInStart);
            const std::size_t back = FBitCount / 8 < taken ? FBitCount / 8 : taken;
            in -= back;
            FBitCount -= static_cast<unsigned>(8 * back);
            FBits &= (std::uint64_t(1) << FBitCount) - 1;
            status = TStep::OutputFull;
            break;
        }
        if (FState == TState::Bad || FState == TState::Done || starved) {
            status = FState == TState::Bad    ? TStep::Damaged
                     : FState == TState::Done ? TStep::End
                                              : TStep::NeedInput;
            break;
        }
        if (Limit - FPos < MaxMatch) {
            // Everything is out: keep the last 32 KiB, a distance's reach, and decode on after it.
            std::memmove(FWindow, FWindow + FPos - History, History);
            FPos = FDelivered = History;
        }
        starved = Run(in, inEnd);
    }
    inSize = static_cast<std::size_t>(inEnd - in);
    return status;
}

bool InflateBuffer(const std::uint8_t* in, std::size_t inSize, std::uint8_t* out, std::size_t& outSize) {
    const auto inflater = std::make_unique<TInflater>();
    std::size_t room = outSize;
    const bool ended = inflater->Inflate(in, inSize, out, room) == TInflater::TStep::End;
    outSize -= room;
    return ended;
}

} // namespace tessary
