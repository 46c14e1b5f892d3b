/*
 * Builds an SWF movie in memory, from single bits up to the complete file. BitWriter packs values
 * into bytes; the rectangle, matrix and colour writers and ShapeBuilder use it to form records,
 * and Movie wraps each record in a tag and appends it to one tag stream. Calls on Movie appear in
 * the file in the order they are made, so define a character before placing it, and place it
 * before the ShowFrame that should display it. Finish puts the header in front of the stream and
 * the end tag behind it, leaving the movie unchanged.
 */
#include "SwfWriter.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <numbers>
#include <stdexcept>

#include <zlib.h>

namespace swf {

// Whole-byte values start on a byte boundary, so bits still pending are padded out first. U16 and
// U32 get the same behaviour by going through here.
void BitWriter::U8(std::uint8_t v) {
    Align();
    bytes_.push_back(v);
}

// Low byte first, as SWF integers are little-endian: 0x1234 goes out as 34 12.
void BitWriter::U16(std::uint16_t v) {
    U8(static_cast<std::uint8_t>(v & 0xFF));
    U8(static_cast<std::uint8_t>(v >> 8));
}

void BitWriter::U32(std::uint32_t v) {
    U16(static_cast<std::uint16_t>(v & 0xFFFF));
    U16(static_cast<std::uint16_t>(v >> 16));
}

void BitWriter::Raw(const Bytes& bytes) {
    Align();
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
}

// Readers find the end of a string by its zero byte, so one inside the text would make them take
// the remainder for the next field.
void BitWriter::String(std::string_view text) {
    if (text.find('\0') != std::string_view::npos) {
        throw std::invalid_argument("SWF strings cannot hold a zero byte");
    }
    Align();
    bytes_.insert(bytes_.end(), text.begin(), text.end());
    bytes_.push_back(0);
}

// Writes the highest bit first, so UB(5, 3) appends 1, 0, 1. The range check skips 32 bits because
// shifting a 32-bit value by 32 is undefined. A width of zero accepts only the value 0 and writes
// nothing.
void BitWriter::UB(std::uint32_t value, int bits) {
    if (bits < 0 || bits > 32 || (bits < 32 && (value >> bits) != 0)) {
        throw std::out_of_range("value does not fit its bit field");
    }
    for (int i = bits - 1; i >= 0; --i) {
        pending_ = (pending_ << 1) | ((value >> i) & 1u);
        if (++pendingBits_ == 8) {
            bytes_.push_back(static_cast<std::uint8_t>(pending_));
            pending_ = 0;
            pendingBits_ = 0;
        }
    }
}

// Two's complement in the given width: -3 in 4 bits becomes 1101.
void BitWriter::SB(std::int32_t value, int bits) {
    if (bits == 0 && value == 0) {
        return; // an empty field stands for zero
    }
    if (bits < 32 && BitsForSigned(value) > bits) {
        throw std::out_of_range("signed value does not fit its bit field");
    }
    // The mask drops the copies of the sign bit above the field; without it UB would reject every
    // negative value narrower than 32 bits. A full 32-bit field needs no mask, and the shift would
    // be undefined there.
    const auto raw = static_cast<std::uint32_t>(value);
    UB(bits == 32 ? raw : raw & ((1u << bits) - 1u), bits);
}

// Pending bits move to the top of the byte and zeros fill the rest: 101 becomes 10100000. On a
// byte boundary nothing is written.
void BitWriter::Align() {
    if (pendingBits_ > 0) {
        bytes_.push_back(static_cast<std::uint8_t>(pending_ << (8 - pendingBits_)));
        pending_ = 0;
        pendingBits_ = 0;
    }
}

// Pads the last byte, then moves the buffer out, so this is the last call on a writer.
Bytes BitWriter::Take() {
    Align();
    return std::move(bytes_);
}

int BitsForUnsigned(std::uint32_t value) {
    int bits = 0;
    while (value != 0) {
        ++bits;
        value >>= 1;
    }
    return bits;
}

// Both 7 and -8 need 4 bits, 8 needs 5, and 0 and -1 need 1. Complementing in unsigned arithmetic
// also handles the smallest 32-bit value without overflow.
int BitsForSigned(std::int32_t value) {
    // One sign bit plus the magnitude bits of the value (or of its complement when negative).
    const auto magnitude = value < 0 ? ~static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
    return BitsForUnsigned(magnitude) + 1;
}

int BitsForSigned(std::initializer_list<std::int32_t> values) {
    int bits = 1;
    for (auto v : values) {
        bits = std::max(bits, BitsForSigned(v));
    }
    return bits;
}

// All four sides share the width of the widest. For 0, 9600, 0, 7200 that is 15 bits, so 5 + 4 *
// 15 = 65 bits, padded to 9 bytes. The 5-bit width field holds at most 31, beyond which UB throws.
void WriteRect(BitWriter& w, const Rect& r) {
    const int bits = BitsForSigned({r.xMin, r.xMax, r.yMin, r.yMax});
    w.UB(static_cast<std::uint32_t>(bits), 5);
    w.SB(r.xMin, bits);
    w.SB(r.xMax, bits);
    w.SB(r.yMin, bits);
    w.SB(r.yMax, bits);
    w.Align();
}

// 16.16 fixed point, rounded to nearest: 1.5 becomes 98304.
static std::int32_t Fixed16(double v) {
    return static_cast<std::int32_t>(std::lround(v * 65536.0));
}

// Scale and rotation are optional, each announced by a flag bit; a reader assumes scale 1 and
// rotation 0 when they are left out. The translation has no flag and is always present, at least
// as its width.
void WriteMatrix(BitWriter& w, const Matrix& m) {
    const bool hasScale = m.scaleX != 1 || m.scaleY != 1;
    w.UB(hasScale, 1);
    if (hasScale) {
        const auto sx = Fixed16(m.scaleX), sy = Fixed16(m.scaleY);
        const int bits = BitsForSigned({sx, sy});
        w.UB(static_cast<std::uint32_t>(bits), 5);
        w.SB(sx, bits);
        w.SB(sy, bits);
    }
    const bool hasRotate = m.rotate0 != 0 || m.rotate1 != 0;
    w.UB(hasRotate, 1);
    if (hasRotate) {
        const auto r0 = Fixed16(m.rotate0), r1 = Fixed16(m.rotate1);
        const int bits = BitsForSigned({r0, r1});
        w.UB(static_cast<std::uint32_t>(bits), 5);
        w.SB(r0, bits);
        w.SB(r1, bits);
    }
    // A zero-width translation field is allowed and means no translation.
    const int bits = (m.translateX == 0 && m.translateY == 0) ? 0 : BitsForSigned({m.translateX, m.translateY});
    w.UB(static_cast<std::uint32_t>(bits), 5);
    w.SB(m.translateX, bits);
    w.SB(m.translateY, bits);
    w.Align();
}

// Multipliers are 8.8 fixed point, so 256 leaves a channel as it is and needs 10 bits signed. The
// 4-bit width field limits values to 15 bits; a wider one makes UB throw. Note the order: the flag
// for the added terms comes first, but the multipliers are written first.
void WriteColorTransform(BitWriter& w, const ColorTransform& c) {
    const bool hasMul = c.rMul != 256 || c.gMul != 256 || c.bMul != 256 || c.aMul != 256;
    const bool hasAdd = c.rAdd != 0 || c.gAdd != 0 || c.bAdd != 0 || c.aAdd != 0;
    int bits = 1;
    if (hasMul) {
        bits = std::max(bits, BitsForSigned({c.rMul, c.gMul, c.bMul, c.aMul}));
    }
    if (hasAdd) {
        bits = std::max(bits, BitsForSigned({c.rAdd, c.gAdd, c.bAdd, c.aAdd}));
    }
    w.UB(hasAdd, 1);
    w.UB(hasMul, 1);
    w.UB(static_cast<std::uint32_t>(bits), 4);
    if (hasMul) {
        for (auto v : {c.rMul, c.gMul, c.bMul, c.aMul}) {
            w.SB(v, bits);
        }
    }
    if (hasAdd) {
        for (auto v : {c.rAdd, c.gAdd, c.bAdd, c.aAdd}) {
            w.SB(v, bits);
        }
    }
    w.Align();
}

// The first point sets the bounds by itself; starting from a zero rectangle would wrongly include
// the origin.
void ShapeBuilder::Grow(std::int32_t x, std::int32_t y) {
    if (empty_) {
        bounds_ = {x, x, y, y};
        empty_ = false;
        return;
    }
    bounds_.xMin = std::min(bounds_.xMin, x);
    bounds_.xMax = std::max(bounds_.xMax, x);
    bounds_.yMin = std::min(bounds_.yMin, y);
    bounds_.yMax = std::max(bounds_.yMax, y);
}

// Points are kept as absolute coordinates; Build turns them into the deltas that edge records
// need.
ShapeBuilder& ShapeBuilder::MoveTo(std::int32_t x, std::int32_t y) {
    edges_.push_back({true, false, 0, 0, x, y});
    Grow(x, y);
    return *this;
}

ShapeBuilder& ShapeBuilder::LineTo(std::int32_t x, std::int32_t y) {
    edges_.push_back({false, false, 0, 0, x, y});
    Grow(x, y);
    return *this;
}

ShapeBuilder& ShapeBuilder::CurveTo(std::int32_t cx, std::int32_t cy, std::int32_t x, std::int32_t y) {
    edges_.push_back({false, true, cx, cy, x, y});
    Grow(cx, cy); // the curve stays within the hull of its points
    Grow(x, y);
    return *this;
}

// The last line returns to the starting corner, because a filled outline has to be closed.
ShapeBuilder& ShapeBuilder::Rectangle(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
    return MoveTo(x, y).LineTo(x + w, y).LineTo(x + w, y + h).LineTo(x, y + h).LineTo(x, y);
}

ShapeBuilder& ShapeBuilder::Circle(std::int32_t cx, std::int32_t cy, std::int32_t radius) {
    // Eight quadratic arcs; each control point lies on the bisector at r / cos(22.5 degrees).
    constexpr int Arcs = 8;
    const double step = 2 * std::numbers::pi / Arcs;
    // For radius 800 about the origin this is 865.9, which puts the first control point at (800,
    // 331). Control points therefore touch the circle's bounding square but do not widen it.
    const double controlRadius = radius / std::cos(step / 2);
    auto at = [&](double r, double angle, bool xAxis) {
        return static_cast<std::int32_t>(
            std::lround((xAxis ? cx : cy) + r * (xAxis ? std::cos(angle) : std::sin(angle))));
    };
    MoveTo(cx + radius, cy);
    for (int i = 0; i < Arcs; ++i) {
        const double mid = step * (i + 0.5), end = step * (i + 1);
        // The last arc ends on the exact starting point instead of a computed one, so rounding
        // cannot leave a gap in the outline.
        const bool last = i == Arcs - 1;
        CurveTo(at(controlRadius, mid, true), at(controlRadius, mid, false), last ? cx + radius : at(radius, end, true),
                last ? cy : at(radius, end, false));
    }
    return *this;
}

// Produces the body of a DefineShape tag: id, bounds, styles, then the outline. It changes no
// member, so a builder can be used again.
Bytes ShapeBuilder::Build(std::uint16_t characterId) const {
    BitWriter w;
    w.U16(characterId);
    WriteRect(w, bounds_);
    w.U8(1);    // one fill style
    w.U8(0x00); // solid
    w.U8(fill_.r);
    w.U8(fill_.g);
    w.U8(fill_.b);
    w.U8(0); // no line styles
    // Bits per style index: one bit tells fill 1 from no fill, and with no line styles a line
    // index takes no bits.
    const int fillBits = 1, lineBits = 0;
    w.UB(fillBits, 4);
    w.UB(lineBits, 4);

    // Edge records hold deltas of at most 17 bits; longer edges are cut in halves until they fit.
    constexpr int MaxEdgeBits = 17;
    std::function<void(std::int32_t, std::int32_t, std::int32_t, std::int32_t)> straight =
        [&](std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) {
            const std::int32_t dx = x1 - x0, dy = y1 - y0;
            const int bits = std::max(2, BitsForSigned({dx, dy}));
            if (bits > MaxEdgeBits) {
                // A delta of 100000 needs 18 bits and becomes two of 50000, which fit in 17. The
                // second half is measured from the rounded midpoint, so the edge still ends
                // exactly on its end point.
                const std::int32_t mx = x0 + dx / 2, my = y0 + dy / 2;
                straight(x0, y0, mx, my);
                straight(mx, my, x1, y1);
                return;
            }
            // The first bit marks an edge record, the second a straight one; a curve has 0 in
            // second place.
            w.UB(1, 1);
            w.UB(1, 1);
            w.UB(static_cast<std::uint32_t>(bits - 2), 4);
            w.UB(1, 1); // general line: both deltas
            w.SB(dx, bits);
            w.SB(dy, bits);
        };
    std::function<void(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t)> curved =
        [&](std::int32_t x0, std::int32_t y0, std::int32_t cx, std::int32_t cy, std::int32_t x1, std::int32_t y1) {
            // The end point is stored relative to the control point, not to the start.
            const std::int32_t cdx = cx - x0, cdy = cy - y0, adx = x1 - cx, ady = y1 - cy;
            const int bits = std::max(2, BitsForSigned({cdx, cdy, adx, ady}));
            if (bits > MaxEdgeBits) {
                // Split at the middle: the halves' control points are the midpoints of the two control legs.
                const std::int32_t ax = x0 + cdx / 2, ay = y0 + cdy / 2, bx = cx + adx / 2, by = cy + ady / 2;
                // The point halfway between the two new control points lies on the curve itself,
                // so both halves meet there.
                const std::int32_t mx = ax + (bx - ax) / 2, my = ay + (by - ay) / 2;
                curved(x0, y0, ax, ay, mx, my);
                curved(mx, my, bx, by, x1, y1);
                return;
            }
            w.UB(1, 1);
            w.UB(0, 1);
            w.UB(static_cast<std::uint32_t>(bits - 2), 4);
            w.SB(cdx, bits);
            w.SB(cdy, bits);
            w.SB(adx, bits);
            w.SB(ady, bits);
        };

    // An outline should begin with MoveTo: only a move record selects the fill, so edges drawn
    // before one would have none.
    std::int32_t penX = 0, penY = 0;
    bool styled = false;
    for (const auto& e : edges_) {
        if (e.move) {
            // Style-change record: move to an absolute point; the first one also selects fill style 1.
            w.UB(0, 1);
            w.UB(0, 1);              // new styles
            w.UB(0, 1);              // line style
            w.UB(styled ? 0 : 1, 1); // fill style 1
            w.UB(0, 1);              // fill style 0
            w.UB(1, 1);              // move to
            // Unlike edges, moves are stored as absolute positions relative to the shape's origin,
            // with a 5-bit width.
            const int bits = BitsForSigned({e.x, e.y});
            w.UB(static_cast<std::uint32_t>(bits), 5);
            w.SB(e.x, bits);
            w.SB(e.y, bits);
            // The fill index has to follow the move fields, although its flag came before the move
            // flag.
            if (!styled) {
                w.UB(1, fillBits);
                styled = true;
            }
        } else if (e.curve) {
            curved(penX, penY, e.cx, e.cy, e.x, e.y);
        } else {
            straight(penX, penY, e.x, e.y);
        }
        penX = e.x;
        penY = e.y;
    }
    // A style-change record with none of its five flags set is what marks the end.
    w.UB(0, 6); // end of shape
    return w.Take();
}

Movie::Movie(int version, int widthPx, int heightPx, double frameRate)
    : version_(version), frame_{0, widthPx * TwipsPerPixel, 0, heightPx * TwipsPerPixel}, frameRate_(frameRate) {}

// The code sits above a 6-bit length, low byte first: code 9 with 3 bytes is 0x0243. A length
// field of 0x3F announces a 32-bit length, so 62 bytes is the longest body with a short header.
void Movie::Tag(std::uint16_t code, const Bytes& body) {
    // Short header when the length fits six bits; the long form otherwise.
    if (body.size() < 0x3F) {
        tags_.U16(static_cast<std::uint16_t>(code << 6 | body.size()));
    } else {
        tags_.U16(static_cast<std::uint16_t>(code << 6 | 0x3F));
        tags_.U32(static_cast<std::uint32_t>(body.size()));
    }
    tags_.Raw(body);
}

// From SWF 8 on, this tag has to be the first in the file, so call it before any other method that
// adds a tag.
void Movie::FileAttributes(bool useNetwork) {
    BitWriter w;
    w.U32(useNetwork ? 0x01u : 0x00u);
    Tag(tag::FileAttributes, w.Take());
}

void Movie::BackgroundColor(Rgb color) {
    Tag(tag::SetBackgroundColor, {color.r, color.g, color.b});
}

void Movie::DefineShape(std::uint16_t id, const ShapeBuilder& shape) {
    Tag(tag::DefineShape, shape.Build(id));
}

// The size is given in pixels here, not in twips like the frame and the shapes.
void Movie::DefineVideo(std::uint16_t id, int widthPx, int heightPx, bool smoothing) {
    BitWriter w;
    w.U16(id);
    w.U16(0); // frames come from a NetStream, not from the timeline
    w.U16(static_cast<std::uint16_t>(widthPx));
    w.U16(static_cast<std::uint16_t>(heightPx));
    w.U8(smoothing ? 1 : 0);
    w.U8(0); // codec decided by the stream
    Tag(tag::DefineVideoStream, w.Take());
}

// The flags tell the reader which fields follow, and those must come in exactly this order. Id 0
// means no character is named; together with move it alters the object already at that depth. The
// matrix and colour are read during the call and not kept.
void Movie::Place(const Placement& p) {
    BitWriter w;
    std::uint8_t flags = 0;
    flags |= p.move ? 0x01 : 0;
    flags |= p.characterId != 0 ? 0x02 : 0;
    flags |= p.matrix ? 0x04 : 0;
    flags |= p.color ? 0x08 : 0;
    flags |= !p.name.empty() ? 0x20 : 0;
    w.U8(flags);
    w.U16(p.depth);
    if (p.characterId != 0) {
        w.U16(p.characterId);
    }
    if (p.matrix) {
        WriteMatrix(w, *p.matrix);
    }
    if (p.color) {
        WriteColorTransform(w, *p.color);
    }
    if (!p.name.empty()) {
        w.String(p.name);
    }
    Tag(tag::PlaceObject2, w.Take());
}

void Movie::DoAction(const Bytes& actions) {
    Tag(tag::DoAction, actions);
}

// The tag has no body. The count goes into the header, so frames must be ended through this method
// for the two to agree.
void Movie::ShowFrame() {
    Tag(tag::ShowFrame, {});
    ++frames_;
}

Bytes Movie::Finish(bool compressed) const {
    if (compressed && version_ < 6) {
        throw std::invalid_argument("compressed movies need version 6 or later");
    }
    BitWriter body;
    WriteRect(body, frame_);
    // 24 frames per second becomes 6144, or 0x1800.
    const auto rate = static_cast<std::uint16_t>(std::lround(frameRate_ * 256.0));
    body.U16(rate); // 8.8 fixed point
    body.U16(frames_);
    body.Raw(tags_.Data());
    // An end tag is just its code with length zero.
    body.U16(tag::End << 6);
    const Bytes rest = body.Take();

    Bytes out{static_cast<std::uint8_t>(compressed ? 'C' : 'F'), 'W', 'S', static_cast<std::uint8_t>(version_)};
    const auto length = static_cast<std::uint32_t>(8 + rest.size()); // the uncompressed length, header included
    // Written by hand, low byte first, since the output is a plain byte vector.
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<std::uint8_t>(length >> (8 * i)));
    }
    // Only what follows the first 8 bytes is compressed, so a reader can get the signature,
    // version and length before inflating.
    const Bytes payload = compressed ? Deflate(rest) : rest;
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

// compressBound gives the largest size the result can have, so the buffer is big enough for any
// input. compress2 then sets size to the bytes really used, and the vector is cut to that.
Bytes Deflate(const Bytes& data) {
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    Bytes out(size);
    if (compress2(out.data(), &size, data.data(), static_cast<uLong>(data.size()), Z_BEST_COMPRESSION) != Z_OK) {
        throw std::runtime_error("zlib compression failed");
    }
    out.resize(size);
    return out;
}

// Replaces an existing file. A failed open leaves the stream in a failed state in which write does
// nothing, so the one test afterwards also reports a path that could not be opened.
void WriteFile(const std::string& path, const Bytes& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!f) {
        throw std::runtime_error("cannot write " + path);
    }
}

} // namespace swf
