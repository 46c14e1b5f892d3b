// Writes Flash movies (SWF) from tags we build ourselves: the header, bit-packed records and the handful of tags our
// player and demo movies need. Units are twips (1/20 pixel) unless a name says pixels.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace swf {

using Bytes = std::vector<std::uint8_t>;

constexpr int TwipsPerPixel = 20;

// Little-endian byte fields and the MSB-first bit fields that SWF records are packed in. Bit fields are flushed to a
// whole byte before any byte field is written, as every record in the format requires.
class BitWriter {
public:
    void U8(std::uint8_t v);
    void U16(std::uint16_t v);
    void U32(std::uint32_t v);
    void Raw(const Bytes& bytes);
    void String(std::string_view text); // zero-terminated

    void UB(std::uint32_t value, int bits);
    void SB(std::int32_t value, int bits);
    void Align();

    const Bytes& Data() const { return bytes_; }
    Bytes Take();

private:
    Bytes bytes_;
    std::uint32_t pending_ = 0;
    int pendingBits_ = 0;
};

// Smallest field widths that hold the given values.
int BitsForUnsigned(std::uint32_t value);
int BitsForSigned(std::int32_t value);
int BitsForSigned(std::initializer_list<std::int32_t> values);

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
};

struct Rect {
    std::int32_t xMin = 0, xMax = 0, yMin = 0, yMax = 0;
};
void WriteRect(BitWriter& w, const Rect& r);

// Scale is 16.16 fixed point; translation in twips.
struct Matrix {
    double scaleX = 1, scaleY = 1;
    double rotate0 = 0, rotate1 = 0;
    std::int32_t translateX = 0, translateY = 0;
};
void WriteMatrix(BitWriter& w, const Matrix& m);

// Colour transform with alpha: multiply terms in 1/256 (256 = unchanged), then add terms.
struct ColorTransform {
    std::int16_t rMul = 256, gMul = 256, bMul = 256, aMul = 256;
    std::int16_t rAdd = 0, gAdd = 0, bAdd = 0, aAdd = 0;
};
void WriteColorTransform(BitWriter& w, const ColorTransform& c);

// A shape of one solid fill, no outline, made of closed paths. Coordinates are absolute twips; the builder turns them
// into the format's relative edge records.
class ShapeBuilder {
public:
    explicit ShapeBuilder(Rgb fill) : fill_(fill) {}
    ShapeBuilder& MoveTo(std::int32_t x, std::int32_t y);
    ShapeBuilder& LineTo(std::int32_t x, std::int32_t y);
    ShapeBuilder& CurveTo(std::int32_t cx, std::int32_t cy, std::int32_t x, std::int32_t y);
    ShapeBuilder& Rectangle(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h);
    ShapeBuilder& Circle(std::int32_t cx, std::int32_t cy, std::int32_t radius);

    // The body of a DefineShape tag (character id included).
    Bytes Build(std::uint16_t characterId) const;

private:
    struct Edge {
        bool move;
        bool curve;
        std::int32_t cx, cy, x, y; // control point (curves), end point
    };
    void Grow(std::int32_t x, std::int32_t y);

    Rgb fill_;
    std::vector<Edge> edges_;
    Rect bounds_{};
    bool empty_ = true;
};

// Place or move a character on the display list.
struct Placement {
    std::uint16_t depth = 1;
    std::uint16_t characterId = 0; // 0: move what is at the depth
    bool move = false;
    const Matrix* matrix = nullptr;
    const ColorTransform* color = nullptr;
    std::string name = {}; // instance name, reachable from ActionScript
};

namespace tag {
constexpr std::uint16_t End = 0;
constexpr std::uint16_t ShowFrame = 1;
constexpr std::uint16_t DefineShape = 2;
constexpr std::uint16_t SetBackgroundColor = 9;
constexpr std::uint16_t DoAction = 12;
constexpr std::uint16_t PlaceObject2 = 26;
constexpr std::uint16_t RemoveObject2 = 28;
constexpr std::uint16_t FrameLabel = 43;
constexpr std::uint16_t DefineVideoStream = 60;
constexpr std::uint16_t FileAttributes = 69;
} // namespace tag

class Movie {
public:
    Movie(int version, int widthPx, int heightPx, double frameRate);

    void Tag(std::uint16_t code, const Bytes& body);
    void FileAttributes(bool useNetwork);
    void BackgroundColor(Rgb color);
    void DefineShape(std::uint16_t id, const ShapeBuilder& shape);
    void DefineVideo(std::uint16_t id, int widthPx, int heightPx, bool smoothing);
    void Place(const Placement& p);
    void DoAction(const Bytes& actions);
    void ShowFrame();

    // Finishes the movie (End tag, header); `compressed` writes the zlib form (CWS, version 6 and later).
    Bytes Finish(bool compressed) const;

private:
    int version_;
    Rect frame_;
    double frameRate_;
    std::uint16_t frames_ = 0;
    BitWriter tags_;
};

// zlib stream of `data` at the strongest level; shared by the movie and video writers.
Bytes Deflate(const Bytes& data);

void WriteFile(const std::string& path, const Bytes& bytes);

} // namespace swf
