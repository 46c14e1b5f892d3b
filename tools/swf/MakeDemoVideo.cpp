// Writes the example Flash video: three seconds of Screen Video key frames, a grid of coloured blocks whose colours
// turn every frame, a bright block that walks the grid and a bar along the bottom that fills as the video runs, so
// a viewer (or a screenshot) can tell one frame from the next and the end from the start.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>

#include "FlvWriter.h"

using namespace swf;

namespace {

constexpr int Width = 320, Height = 240, Block = 80, Frames = 36;
constexpr double Rate = 12;

Rgb Hue(double hue, double light) {
    auto channel = [&](double shift) {
        const double h = std::fmod(hue + shift + 1.0, 1.0) * 6;
        const double v = std::clamp(std::fabs(h - 3) - 1, 0.0, 1.0);
        return static_cast<std::uint8_t>(std::lround(255 * (light * 0.35 + v * light * 0.65)));
    };
    return {channel(0), channel(2.0 / 3), channel(1.0 / 3)};
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.flv\n", argv[0]);
        return 2;
    }
    try {
        FlvWriter flv(Width, Height, Rate);
        const int columns = Width / Block, rows = Height / Block;
        for (int f = 0; f < Frames; ++f) {
            Picture picture(Width, Height);
            const double t = static_cast<double>(f) / Frames;
            for (int r = 0; r < rows; ++r) {
                for (int c = 0; c < columns; ++c) {
                    const int index = r * columns + c;
                    const bool lit = index == f % (rows * columns);
                    picture.Fill(c * Block, r * Block, Block, Block,
                                 Hue(t + static_cast<double>(index) / (rows * columns), lit ? 1.0 : 0.6));
                }
            }
            // Progress bar: how far into the video this frame is.
            picture.Fill(0, Height - 12, Width, 12, {0x10, 0x10, 0x10});
            picture.Fill(0, Height - 12, Width * (f + 1) / Frames, 12, {0xF0, 0xF0, 0xF0});
            flv.AddKeyFrame(picture, Block);
        }
        WriteFile(argv[1], flv.Finish());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
        return 1;
    }
    return 0;
}
