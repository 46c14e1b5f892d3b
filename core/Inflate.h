// Inflates zlib streams (RFC 1950 around RFC 1951's deflate) piece by piece: the caller hands in whatever input it has
// and room for output, as often as it likes, and memory stays fixed whatever the stream's length. Nothing throws:
// every outcome is a status. It accepts and refuses exactly the streams zlib's inflate does, preset dictionaries apart
// (refused: nothing of ours writes them).
#pragma once

#include <cstddef>
#include <cstdint>

namespace tessary {

class TInflater {
public:
    enum class TStep {
        NeedInput,  // every input byte is taken and the stream goes on: call again with more
        OutputFull, // the output room is used up: call again with more room
        End,        // the stream ended, its Adler-32 matched, and all of its output is out
        Damaged,    // not a zlib stream we can read; any output before the fault is out
    };

    TInflater() { Reset(); }
    TInflater(const TInflater&) = delete;
    TInflater& operator=(const TInflater&) = delete;

    // Ready for a new stream.
    void Reset();
    // Takes input from in (advancing in and inSize past what it took) and writes output to out (advancing out and
    // outSize past what it wrote). At End the input is left just past the stream's last byte, so that whatever
    // follows it is still there for the caller to see. OutputFull may leave input: hand it in again with the rest.
    TStep Inflate(const std::uint8_t*& in, std::size_t& inSize, std::uint8_t*& out, std::size_t& outSize);

private:
    enum class TState : std::uint8_t {
        Header,
        BlockHeader,
        StoredHeader,
        Stored,
        DynamicHeader,
        CodeLengthLengths,
        CodeLengths,
        Codes,
        Trailer,
        Done,
        Bad,
    };
    static constexpr unsigned LitRoot = 10;
    static constexpr unsigned DistRoot = 8;
    static constexpr unsigned CodeLengthRoot = 7;
    // Sub-tables included: room enough for any complete code of 288 and 32 lengths of at most 15 bits.
    static constexpr unsigned LitTableSize = (1u << LitRoot) + 1536;
    static constexpr unsigned DistTableSize = (1u << DistRoot) + 512;
    static constexpr std::size_t History = 32768;
    static constexpr std::size_t Limit = History + 65536;
    static constexpr std::size_t MaxMatch = 258;

    // Decodes until the window has no room, the input runs out (true), the stream ends or proves damaged.
    bool Run(const std::uint8_t*& in, const std::uint8_t* inEnd);
    // Codes, literals and matches, for as long as input and room are plentiful enough to need no checks of them.
    void FastCodes(const std::uint8_t*& in, const std::uint8_t* inEnd, std::uint8_t*& out, std::uint8_t* outEnd,
                   std::uint64_t& bits, unsigned& count);
    void FixedTables();

    TState FState = TState::Header;
    bool FLast = false;
    bool FFixed = false;
    std::uint64_t FBits = 0;
    unsigned FBitCount = 0;
    std::uint32_t FAdler = 1;
    std::size_t FStoredLeft = 0;
    unsigned FLitCount = 0;
    unsigned FDistCount = 0;
    unsigned FLengthCount = 0;
    unsigned FHave = 0;
    std::size_t FPos = 0;
    std::size_t FDelivered = 0;
    const std::uint8_t* FInStart = nullptr;
    std::uint8_t FLengths[286 + 30 + 2];
    std::uint32_t FLit[LitTableSize];
    std::uint32_t FDist[DistTableSize];
    std::uint32_t FCodeLength[1u << CodeLengthRoot];
    // The last 32 KiB of output (what a distance may reach back into), then room to decode ahead.
    std::uint8_t FWindow[Limit];
};

// The whole stream in at once into room for outSize bytes (uncompress's contract): true when it ended and fitted,
// with outSize then set to the bytes it gave. Bytes after the stream's end are not looked at.
bool InflateBuffer(const std::uint8_t* in, std::size_t inSize, std::uint8_t* out, std::size_t& outSize);

} // namespace tessary
