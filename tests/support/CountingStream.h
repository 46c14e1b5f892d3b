// A stream that counts what is written to it and keeps nothing: how far a reader went before it stopped.
#pragma once

#include "core/Streams.h"

#include <cstdint>

namespace tessary::test {

class TCountingStream : public TStream {
public:
    std::int64_t Written = 0;
    std::int64_t Read(void*, std::int64_t) override { return 0; }
    std::int64_t Write(const void*, std::int64_t count) override {
        Written += count;
        return count;
    }
    std::int64_t Seek(std::int64_t, TSeekOrigin) override { return Written; }
};

} // namespace tessary::test
