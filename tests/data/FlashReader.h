// A reader for SWF and FLV files written for the tests, apart from the writer, from the file formats' published
// layouts. Every read is bounds-checked; a malformed file throws FormatError with what was wrong and where.
#pragma once

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace reader {

using Bytes = std::vector<std::uint8_t>;

struct FormatError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

Bytes ReadFile(const std::string& path);

// Little-endian bytes and MSB-first bit fields over a byte range.
class Bits {
public:
    Bits(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::uint32_t UB(int n);
    std::int32_t SB(int n);
    std::uint8_t U8();
    std::uint16_t U16();
    std::uint32_t U32();
    std::string String();
    void Align() {
        if (bit_ != 0) {
            bit_ = 0;
            ++pos_;
        }
    }
    std::size_t Pos() const { return pos_; }
    std::size_t Left() const { return size_ - pos_; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
    int bit_ = 0; // bits used of data_[pos_]
};

struct Rect {
    std::int32_t xMin = 0, xMax = 0, yMin = 0, yMax = 0;
};
Rect ReadRect(Bits& b);

struct Matrix {
    double scaleX = 1, scaleY = 1, rotate0 = 0, rotate1 = 0;
    std::int32_t tx = 0, ty = 0;
    bool operator==(const Matrix&) const = default;
};
Matrix ReadMatrix(Bits& b);

struct ColorTransform {
    int mul[4] = {256, 256, 256, 256};
    int add[4] = {0, 0, 0, 0};
    bool operator==(const ColorTransform&) const = default;
};
ColorTransform ReadColorTransform(Bits& b);

struct Tag {
    std::uint16_t code;
    Bytes body;
};

struct Swf {
    bool compressed = false;
    int version = 0;
    std::uint32_t declaredLength = 0;
    std::size_t actualLength = 0; // after inflating
    Rect frame{};
    double frameRate = 0;
    std::uint16_t frameCount = 0;
    std::vector<Tag> tags; // End tag included
};
Swf ParseSwf(const Bytes& file);

// One action of an action block, with its decoded operands where the tests look at them.
struct Action {
    std::size_t offset; // from the start of its block
    std::uint8_t code;
    std::vector<std::string> pushedStrings; // Push
    std::size_t pushedValues = 0;           // Push
    long branchTarget = -1;                 // Jump, If: offset in the block
    std::string functionName;               // DefineFunction(2)
    std::vector<struct Action> body;        // DefineFunction(2)
};

// Parses a block of actions (a DoAction body when `terminated`, else a function body of exactly `size` bytes):
// every action and operand inside the block, branch targets on action boundaries of the same block (or its end),
// function bodies inside the block and parsed in turn.
std::vector<Action> ParseActions(const std::uint8_t* data, std::size_t size, bool terminated);

// Shape records of a DefineShape tag: the contours as absolute points, each checked to close on itself.
struct Shape {
    std::uint16_t id = 0;
    Rect bounds;
    std::vector<std::vector<std::pair<std::int32_t, std::int32_t>>> contours;
};
Shape ParseDefineShape(const Bytes& body);

struct Place {
    std::uint8_t flags = 0;
    std::uint16_t depth = 0;
    std::uint16_t characterId = 0;
    bool hasMatrix = false, hasColor = false;
    Matrix matrix;
    ColorTransform color;
    std::string name;
};
Place ParsePlaceObject2(const Bytes& body);

// FLV.
struct FlvTag {
    std::uint8_t type;
    std::uint32_t timestamp;
    Bytes body;
};
struct Flv {
    bool hasVideo = false, hasAudio = false;
    std::vector<FlvTag> tags;
};
Flv ParseFlv(const Bytes& file);

// The onMetaData script tag: its event name and the numeric fields of its array.
std::pair<std::string, std::map<std::string, double>> ParseMetaData(const Bytes& body);

// A Screen Video frame decoded to RGB rows from the top.
struct VideoFrame {
    bool key = false;
    int width = 0, height = 0, blockWidth = 0, blockHeight = 0;
    std::vector<std::uint8_t> rgb;
};
VideoFrame DecodeScreenVideo(const Bytes& videoTagBody);

Bytes Inflate(const std::uint8_t* data, std::size_t size, std::size_t expected);

} // namespace reader
