// The installer's inflater against zlib's, built as the installer stub builds it, on one entry of each kind a
// package holds: a video (deflate's run-length coding, as the builder codes nearly incompressible blocks) and text.
// Both inflate from memory through 256 KiB of output at a time, as the installer reads an entry; the rounds
// alternate, each is timed by the processor time of its thread (what the neighbours' load leaves alone best), and
// each ratio is of the two medians.
//
//   inflate-bench VIDEO TEXT [ROUNDS]   prints "VIDEO_RATIO TEXT_RATIO" (our time / zlib's)
#include "core/Inflate.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <vector>

namespace {
using Bytes = std::vector<unsigned char>;
constexpr std::size_t Buffer = 1 << 18;

Bytes ReadFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

Bytes Deflate(const Bytes& data, int strategy) {
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, 15, 8, strategy);
    Bytes out(deflateBound(&z, static_cast<uLong>(data.size())));
    z.next_in = const_cast<Bytef*>(data.data());
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// Each returns the bytes it produced, so that the work cannot be left out.
std::size_t Ours(const Bytes& z, Bytes& out) {
    tessary::TInflater inflater;
    const std::uint8_t* in = z.data();
    std::size_t inSize = z.size(), total = 0;
    for (;;) {
        std::uint8_t* to = out.data();
        std::size_t room = out.size();
        const auto step = inflater.Inflate(in, inSize, to, room);
        total += out.size() - room;
        if (step != tessary::TInflater::TStep::OutputFull) {
            return step == tessary::TInflater::TStep::End ? total : 0;
        }
    }
}

std::size_t Zlib(const Bytes& z, Bytes& out) {
    z_stream s{};
    inflateInit(&s);
    s.next_in = const_cast<Bytef*>(z.data());
    s.avail_in = static_cast<uInt>(z.size());
    std::size_t total = 0;
    int rc;
    do {
        s.next_out = out.data();
        s.avail_out = static_cast<uInt>(out.size());
        rc = inflate(&s, Z_NO_FLUSH);
        total += out.size() - s.avail_out;
    } while (rc == Z_OK);
    inflateEnd(&s);
    return rc == Z_STREAM_END ? total : 0;
}

double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

double Ratio(const Bytes& data, int strategy, int rounds) {
    const Bytes z = Deflate(data, strategy);
    Bytes out(Buffer);
    std::vector<double> ours, theirs;
    const auto seconds = [&](std::size_t (*inflate)(const Bytes&, Bytes&)) {
        const double start = ThreadSeconds();
        if (inflate(z, out) != data.size()) {
            std::fprintf(stderr, "inflate-bench: an inflater failed\n");
            std::exit(1);
        }
        return ThreadSeconds() - start;
    };
    for (int r = 0; r < rounds; ++r) {
        theirs.push_back(seconds(Zlib));
        ours.push_back(seconds(Ours));
    }
    return Median(ours) / Median(theirs);
}
} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "Usage: inflate-bench VIDEO TEXT [ROUNDS]\n");
        return 2;
    }
    const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
    const Bytes video = ReadFile(argv[1]), once = ReadFile(argv[2]);
    if (video.empty() || once.size() < 32768) {
        std::fprintf(stderr, "inflate-bench: cannot read the files, or the text is shorter than 32 KiB\n");
        return 1;
    }
    // The text is repeated to give a measurable time: repeats further apart than deflate's window of 32 KiB change
    // nothing that deflate sees.
    Bytes text;
    while (text.size() < (4u << 20)) {
        text.insert(text.end(), once.begin(), once.end());
    }
    std::printf("%.3f %.3f\n", Ratio(video, Z_RLE, rounds), Ratio(text, Z_DEFAULT_STRATEGY, rounds));
    return 0;
}
