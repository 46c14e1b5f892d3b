// Writes the example Flash movie: three shapes that drift, turn and change colour over a dark stage, as a timeline
// animation (no script), so any player that can show a wallpaper can show it.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <numbers>

#include "SwfWriter.h"

using namespace swf;

namespace {

// 96 frames at 24 per second give a loop of four seconds. The stage size is in pixels, while
// shapes and positions are handed over in twips, hence the factor T.
constexpr int Width = 480, Height = 360, Frames = 96;
constexpr double Rate = 24;
constexpr int T = TwipsPerPixel;

// Colour multipliers for a hue (0..1) at full saturation: the shapes are drawn white and tinted per frame.
ColorTransform Tint(double hue) {
    // A trapezoid wave over the hue circle, shifted per channel. For hue 0, red gets h = 0 and v =
    // 1, so 256 (unchanged), while green (h = 4) and blue (h = 2) get v = 0, so 64. fmod folds
    // hues above 1 back, but it keeps the sign, so hue must not be negative.
    auto channel = [&](double shift) {
        const double h = std::fmod(hue + shift, 1.0) * 6;
        const double v = std::clamp(std::fabs(h - 3) - 1, 0.0, 1.0);
        return static_cast<std::int16_t>(std::lround(64 + 192 * v)); // keep a little of every channel: softer colours
    };
    ColorTransform c;
    c.rMul = channel(0);
    c.gMul = channel(2.0 / 3);
    c.bMul = channel(1.0 / 3);
    return c;
}

// Takes x and y in pixels. Rotation and scale act about the shape's own origin, so shapes that
// turn must be drawn around (0, 0). With y pointing down, a positive angle turns clockwise.
Matrix At(double x, double y, double angle = 0, double scale = 1) {
    Matrix m;
    m.scaleX = m.scaleY = scale * std::cos(angle);
    m.rotate0 = scale * std::sin(angle);
    m.rotate1 = -scale * std::sin(angle);
    m.translateX = static_cast<std::int32_t>(std::lround(x * T));
    m.translateY = static_cast<std::int32_t>(std::lround(y * T));
    return m;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.swf\n", argv[0]);
        return 2;
    }
    try {
        Movie movie(8, Width, Height, Rate);
        movie.FileAttributes(false);
        movie.BackgroundColor({0x1E, 0x23, 0x3A});

        // Tinting multiplies the fill colour, so only white takes on the tint unaltered.
        const Rgb white{0xFF, 0xFF, 0xFF};
        movie.DefineShape(1, ShapeBuilder({0x2B, 0x33, 0x55}).Rectangle(0, 300 * T, Width * T, 60 * T)); // ground
        movie.DefineShape(2, ShapeBuilder(white).Circle(0, 0, 40 * T));
        movie.DefineShape(3, ShapeBuilder(white).Rectangle(-35 * T, -35 * T, 70 * T, 70 * T));
        movie.DefineShape(
            4,
            ShapeBuilder(white).MoveTo(0, -45 * T).LineTo(40 * T, 30 * T).LineTo(-40 * T, 30 * T).LineTo(0, -45 * T));

        // Placed once: an object stays on the display list in later frames until something changes
        // it.
        movie.Place({.depth = 1, .characterId = 1});
        // t stops at 95/96, one step short of the first frame's pose, so the loop joins without a
        // repeated frame.
        for (int f = 0; f < Frames; ++f) {
            const double t = static_cast<double>(f) / Frames; // one loop of the movie
            const double turn = 2 * std::numbers::pi * t;
            // The absolute sine gives four bounces per loop. The centre moves between y = 250 and
            // 190, so with radius 40 the lowest edge is at 290, above the ground at 300.
            const Matrix circle = At(240 + 170 * std::sin(turn), 250 - 60 * std::fabs(std::sin(2 * turn)));
            const Matrix square = At(120 + 30 * std::cos(turn), 120 + 50 * std::sin(turn), turn);
            const Matrix triangle =
                At(360 + 60 * std::cos(turn), 130 + 60 * std::sin(turn), -turn, 1 + 0.3 * std::sin(2 * turn));
            const ColorTransform c1 = Tint(t), c2 = Tint(t + 1.0 / 3), c3 = Tint(t + 2.0 / 3);
            // The first frame puts each character at its depth. Later frames send id 0 with the
            // move flag, which changes the matrix and colour of the object already there.
            const bool first = f == 0;
            movie.Place({.depth = 2,
                         .characterId = static_cast<std::uint16_t>(first ? 2 : 0),
                         .move = !first,
                         .matrix = &circle,
                         .color = &c1});
            movie.Place({.depth = 3,
                         .characterId = static_cast<std::uint16_t>(first ? 3 : 0),
                         .move = !first,
                         .matrix = &square,
                         .color = &c2});
            movie.Place({.depth = 4,
                         .characterId = static_cast<std::uint16_t>(first ? 4 : 0),
                         .move = !first,
                         .matrix = &triangle,
                         .color = &c3});
            movie.ShowFrame();
        }
        WriteFile(argv[1], movie.Finish(true));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
        return 1;
    }
    return 0;
}
