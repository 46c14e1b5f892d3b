// The preview's movie header reader on any bytes.
#include "maker/preview/MovieInfo.h"

#include <cstddef>
#include <cstdint>

using namespace tessary;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TMovieInfo info = ParseMovieHeader(std::vector<std::uint8_t>(data, data + size));
    DescribeMovie("movie", info);
    return 0;
}
