/*
 * Parses SWF and FLV bytes strictly, so that a movie is accepted only if it keeps to the narrow
 * form expected here; the first deviation throws FormatError. ParseSwf and ParseFlv split a file
 * into tags and leave each tag body as raw bytes. ParseDefineShape, ParsePlaceObject2,
 * ParseActions, ParseMetaData and DecodeScreenVideo each take such bytes and decode them further.
 * SWF data is read through Bits, which takes bit fields from the highest bit and whole numbers
 * from the lowest byte, while the big-endian numbers of FLV go through BE.
 */
#include "FlashReader.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>

#include <zlib.h>

namespace reader {

namespace {

// Does not return, so the code after a failed check may rely on the tested condition.
[[noreturn]] void Fail(const std::string& what) {
    throw FormatError(what);
}

// Reads n bytes with the highest first, n being at most 4: the bytes 00 01 2C give 300. It does
// not know where the data ends, so callers check that first.
std::uint32_t BE(const std::uint8_t* p, int n) {
    std::uint32_t v = 0;
    for (int i = 0; i < n; ++i) {
        v = v << 8 | p[i];
    }
    return v;
}

// Action codes of ActionScript 1 and 2 (SWF 3 to 8); anything else in our movies is a writer fault.
const std::set<std::uint8_t>& KnownActions() {
    // Built at the first call and shared by later ones. Code 0, the end of a block, is left out
    // because ParseActions treats it on its own.
    static const std::set<std::uint8_t> codes = [] {
        std::set<std::uint8_t> s;
        for (int c = 0x04; c <= 0x15; ++c) {
            s.insert(static_cast<std::uint8_t>(c));
        }
        for (int c : {0x17, 0x18, 0x1C, 0x1D, 0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28,
                      0x29, 0x2A, 0x2B, 0x2C, 0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37}) {
            s.insert(static_cast<std::uint8_t>(c));
        }
        for (int c = 0x3A; c <= 0x55; ++c) {
            s.insert(static_cast<std::uint8_t>(c));
        }
        for (int c = 0x60; c <= 0x69; ++c) {
            s.insert(static_cast<std::uint8_t>(c));
        }
        for (int c : {0x81, 0x83, 0x87, 0x88, 0x8A, 0x8B, 0x8C, 0x8D, 0x8E, 0x8F, 0x94, 0x96, 0x99, 0x9A, 0x9B, 0x9D,
                      0x9E, 0x9F}) {
            s.insert(static_cast<std::uint8_t>(c));
        }
        return s;
    }();
    return codes;
}

} // namespace

Bytes ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        Fail("cannot open " + path);
    }
    // The stream buffer iterator copies bytes as they are; a formatted read would skip white
    // space.
    return Bytes(std::istreambuf_iterator<char>(f), {});
}

// Takes n bits, at most 32, starting from the highest unread bit of the current byte. With 0xB4,
// or 10110100, UB(3) gives 101, that is 5. UB(0) gives 0 and reads nothing. The end is checked for
// each bit, so a field may finish exactly on the last one.
std::uint32_t Bits::UB(int n) {
    std::uint32_t v = 0;
    for (int i = 0; i < n; ++i) {
        if (pos_ >= size_) {
            Fail("bit field runs past the end at byte " + std::to_string(pos_));
        }
        v = v << 1 | ((data_[pos_] >> (7 - bit_)) & 1u);
        if (++bit_ == 8) {
            bit_ = 0;
            ++pos_;
        }
    }
    return v;
}

std::int32_t Bits::SB(int n) {
    // A field of no bits is legal and means 0; going on would shift by -1.
    if (n == 0) {
        return 0;
    }
    const std::uint32_t v = UB(n);
    const std::uint32_t sign = 1u << (n - 1);
    // Extends the sign from the top bit of the field. The five bits 11101 are 29; 29 ^ 16 is 13,
    // and 13 - 16 is -3.
    return static_cast<std::int32_t>((v ^ sign) - sign);
}

std::uint8_t Bits::U8() {
    // Whole bytes begin on a byte boundary, so what is left of a partly read byte is dropped.
    Align();
    if (pos_ >= size_) {
        Fail("byte past the end at " + std::to_string(pos_));
    }
    return data_[pos_++];
}

std::uint16_t Bits::U16() {
    // Read in a statement of its own, because the order of two calls within one expression is not
    // fixed and the low byte comes first.
    const std::uint16_t lo = U8();
    return static_cast<std::uint16_t>(lo | U8() << 8);
}

std::uint32_t Bits::U32() {
    const std::uint32_t lo = U16();
    // The cast comes before the shift so that a high half of 0x8000 or more does not run into the
    // sign of an int.
    return lo | static_cast<std::uint32_t>(U16()) << 16;
}

std::string Bits::String() {
    std::string s;
    // Stops at the zero byte and leaves it out of the result. Without one, U8 fails at the end of
    // the data.
    for (std::uint8_t c; (c = U8()) != 0;) {
        s.push_back(static_cast<char>(c));
    }
    return s;
}

Rect ReadRect(Bits& b) {
    // One width serves all four values. With n = 15 the rectangle takes 5 + 60 = 65 bits, which
    // Align rounds up to nine bytes.
    const int n = static_cast<int>(b.UB(5));
    // The four calls run from left to right because they stand in braces; in a parenthesised
    // argument list their order would be open.
    Rect r{b.SB(n), b.SB(n), b.SB(n), b.SB(n)};
    b.Align();
    return r;
}

Matrix ReadMatrix(Bits& b) {
    Matrix m;
    // Scale and rotation are optional, each behind its own flag, and keep the defaults of Matrix
    // when absent. Their values have 16 fraction bits, so a raw 98304 is 1.5.
    if (b.UB(1)) {
        const int n = static_cast<int>(b.UB(5));
        m.scaleX = b.SB(n) / 65536.0;
        m.scaleY = b.SB(n) / 65536.0;
    }
    if (b.UB(1)) {
        const int n = static_cast<int>(b.UB(5));
        m.rotate0 = b.SB(n) / 65536.0;
        m.rotate1 = b.SB(n) / 65536.0;
    }
    // The translation has no flag and is always read; a width of 0 stands for no movement.
    const int n = static_cast<int>(b.UB(5));
    m.tx = b.SB(n);
    m.ty = b.SB(n);
    b.Align();
    return m;
}

ColorTransform ReadColorTransform(Bits& b) {
    ColorTransform c;
    // The flag for the added terms comes first, but the multipliers come first in the data, so the
    // two blocks below must stay in this order. Multipliers are kept as raw integers, where 256
    // means 1.0.
    const bool add = b.UB(1), mul = b.UB(1);
    const int n = static_cast<int>(b.UB(4));
    if (mul) {
        for (int& v : c.mul) {
            v = b.SB(n);
        }
    }
    if (add) {
        for (int& v : c.add) {
            v = b.SB(n);
        }
    }
    b.Align();
    return c;
}

Bytes Inflate(const std::uint8_t* data, std::size_t size, std::size_t expected) {
    // With 100 bytes expected, a stream of 101 fits the buffer and fails the size check below, and
    // a longer one makes uncompress report an error. A stream that is too short also fails the
    // size check.
    Bytes out(expected + 1); // one spare byte shows a stream that is longer than it should be
    uLongf outSize = static_cast<uLongf>(out.size());
    const int rc = uncompress(out.data(), &outSize, data, static_cast<uLong>(size));
    if (rc != Z_OK) {
        Fail("zlib stream does not inflate (" + std::to_string(rc) + ")");
    }
    if (outSize != expected) {
        Fail("inflated to " + std::to_string(outSize) + " bytes, expected " + std::to_string(expected));
    }
    out.resize(outSize);
    return out;
}

Swf ParseSwf(const Bytes& file) {
    if (file.size() < 8) {
        Fail("too short for a SWF header");
    }
    Swf swf;
    const std::string sig(file.begin(), file.begin() + 3);
    if (sig != "FWS" && sig != "CWS") {
        Fail("bad signature " + sig);
    }
    swf.compressed = sig == "CWS";
    swf.version = file[3];
    swf.declaredLength = file[4] | file[5] << 8 | file[6] << 16 | static_cast<std::uint32_t>(file[7]) << 24;
    // The length covers the eight header bytes, so a smaller one would wrap around in the
    // subtraction below and ask for a huge buffer.
    if (swf.declaredLength < 8) {
        Fail("declared length shorter than the header");
    }
    // The first eight bytes are never compressed, and the declared length is that of the unpacked
    // file even in a compressed one.
    Bytes body = swf.compressed ? Inflate(file.data() + 8, file.size() - 8, swf.declaredLength - 8)
                                : Bytes(file.begin() + 8, file.end());
    swf.actualLength = body.size() + 8;
    if (swf.actualLength != swf.declaredLength) {
        Fail("file length " + std::to_string(swf.actualLength) + " differs from the header's " +
             std::to_string(swf.declaredLength));
    }
    Bits b(body.data(), body.size());
    swf.frame = ReadRect(b);
    const std::uint16_t rate = b.U16();
    // The high byte holds whole frames and the low byte 256ths: 0x1E80 is 30.5 frames a second.
    swf.frameRate = (rate >> 8) + (rate & 0xFF) / 256.0;
    swf.frameCount = b.U16();
    // Ends only at an End tag; if there is none, reading the next header fails at the end of the
    // data.
    for (;;) {
        // The upper ten bits are the tag code and the lower six its length: 0x0243 is tag 9 with
        // three bytes. A length of 63 announces a 32-bit length after it.
        const std::uint16_t header = b.U16();
        Tag tag{static_cast<std::uint16_t>(header >> 6), {}};
        std::uint32_t length = header & 0x3F;
        if (length == 0x3F) {
            length = b.U32();
        }
        // Checked before copying, so a wrong length is reported with its tag and not as a missing
        // byte.
        if (length > b.Left()) {
            Fail("tag " + std::to_string(tag.code) + " runs past the end of the file");
        }
        // Position in the unpacked file, header included, for the message below.
        const std::size_t at = 8 + b.Pos();
        for (std::uint32_t i = 0; i < length; ++i) {
            tag.body.push_back(b.U8());
        }
        swf.tags.push_back(std::move(tag));
        // The tag has been moved into the list, so its code is read from there. The End tag stays
        // in the list as the last element.
        if (swf.tags.back().code == 0) {
            if (length != 0) {
                Fail("End tag with a body at " + std::to_string(at));
            }
            break;
        }
    }
    if (b.Left() != 0) {
        Fail(std::to_string(b.Left()) + " bytes after the End tag");
    }
    return swf;
}

// Splits a block into actions in two steps: the first reads them and notes where each starts, the
// second checks the branches. Pass terminated as true for a block that must end with a zero byte
// and as false for a function body, which must not contain one. Offsets and branch targets count
// from the start of the given data, so those inside a function body count from that body.
std::vector<Action> ParseActions(const std::uint8_t* data, std::size_t size, bool terminated) {
    std::vector<Action> actions;
    std::set<long> boundaries;
    std::size_t pos = 0;
    while (pos < size) {
        Action a{pos, data[pos], {}, 0, -1, {}, {}};
        boundaries.insert(static_cast<long>(pos));
        ++pos;
        if (!KnownActions().contains(a.code) && a.code != 0) {
            Fail("unknown action code " + std::to_string(a.code) + " at " + std::to_string(a.offset));
        }
        if (a.code == 0) {
            if (!terminated || pos != size) {
                Fail("end of actions at " + std::to_string(a.offset) + " inside the block");
            }
            actions.push_back(std::move(a));
            break;
        }
        std::size_t length = 0;
        // Codes below 0x80 are a single byte; the others are followed by a 16-bit length and that
        // many operand bytes.
        if (a.code >= 0x80) {
            if (size - pos < 2) {
                Fail("action length runs past the block");
            }
            length = data[pos] | data[pos + 1] << 8;
            pos += 2;
            // Comparing with the bytes left, instead of adding to pos, cannot overflow.
            if (length > size - pos) {
                Fail("action at " + std::to_string(a.offset) + " runs past the block");
            }
        }
        // Limited to this action's operand, so a field that is too long fails here and cannot read
        // into the next action.
        Bits op(data + pos, length);
        // Moved past the operand before it is decoded, because branches and function bodies are
        // measured from the next action.
        pos += length;
        switch (a.code) {
        case 0x96: // Push
            while (op.Left() > 0) {
                const std::uint8_t type = op.U8();
                // Only strings are kept. The other values are read for their size alone, so that
                // the operand must come out exactly at its end; types 2 and 3 have no bytes after
                // the type.
                switch (type) {
                case 0:
                    a.pushedStrings.push_back(op.String());
                    break;
                case 1:
                case 7:
                    op.U32();
                    break;
                case 2:
                case 3:
                    break;
                case 4:
                case 8:
                    op.U8();
                    break;
                case 5:
                    if (op.U8() > 1) {
                        Fail("boolean that is neither 0 nor 1");
                    }
                    break;
                case 6:
                    op.U32();
                    op.U32();
                    break;
                case 9:
                    op.U16();
                    break;
                default:
                    Fail("unknown push type " + std::to_string(type));
                }
                ++a.pushedValues;
            }
            if (a.pushedValues == 0) {
                Fail("push of nothing");
            }
            break;
        case 0x99: // Jump
        case 0x9D: // If
            if (length != 2) {
                Fail("branch with an operand of " + std::to_string(length) + " bytes");
            }
            // The signed distance counts from the action after the branch. A five-byte If at 10
            // with the distance -5 goes to 15 - 5 = 10, back to itself.
            a.branchTarget = static_cast<long>(pos) + static_cast<std::int16_t>(op.U16());
            break;
        case 0x9B:   // DefineFunction
        case 0x8E: { // DefineFunction2
            a.functionName = op.String();
            const std::uint16_t params = op.U16();
            std::uint8_t registers = 0;
            if (a.code == 0x8E) {
                registers = op.U8();
                op.U16(); // flags
            }
            for (int i = 0; i < params; ++i) {
                if (a.code == 0x8E) {
                    const std::uint8_t reg = op.U8();
                    // Register 0 means that the parameter is passed by name; any other number must
                    // be below the count of registers the function asks for.
                    if (reg != 0 && reg >= registers) {
                        Fail("parameter in register " + std::to_string(reg) + " of " + std::to_string(registers));
                    }
                }
                op.String();
            }
            // The size is part of the operand but the code itself comes after it, so the body
            // starts at pos and pos has to move on a second time.
            const std::uint16_t codeSize = op.U16();
            if (codeSize > size - pos) {
                Fail("function body at " + std::to_string(pos) + " runs past its block");
            }
            // The body is parsed as a block of its own, so a branch in it cannot lead out into the
            // code around it.
            a.body = ParseActions(data + pos, codeSize, false);
            pos += codeSize;
            break;
        }
        case 0x87: // StoreRegister
            op.U8();
            break;
        default:
            // An empty reader lets the check for stray bytes pass; pos has already moved past the
            // operand.
            op = Bits(nullptr, 0); // operands of other actions are not looked at
            break;
        }
        if (op.Left() != 0) {
            Fail("action at " + std::to_string(a.offset) + " has " + std::to_string(op.Left()) + " stray bytes");
        }
        actions.push_back(std::move(a));
    }
    if (terminated && (actions.empty() || actions.back().code != 0)) {
        Fail("action block without its end byte");
    }
    boundaries.insert(static_cast<long>(size)); // falling off the end of a function returns
    // Done after the loop because a branch may lead forward to an action that had not been read
    // yet.
    for (const auto& a : actions) {
        // Other actions carry -1 and are passed over. The codes are tested as well, so a branch to
        // a negative place is still caught.
        if (a.branchTarget >= 0 || a.code == 0x99 || a.code == 0x9D) {
            if (!boundaries.contains(a.branchTarget)) {
                Fail("branch at " + std::to_string(a.offset) + " lands at " + std::to_string(a.branchTarget) +
                     ", not on an action");
            }
        }
    }
    return actions;
}

// Walks the outline with a running point and collects each contour as a list of points. It accepts
// only the plain form: solid fills, no new styles midway, contours that close and points within
// the bounds.
Shape ParseDefineShape(const Bytes& body) {
    Bits b(body.data(), body.size());
    Shape shape{b.U16(), ReadRect(b), {}};
    const int fills = b.U8();
    for (int i = 0; i < fills; ++i) {
        if (b.U8() != 0x00) {
            Fail("only solid fills are expected");
        }
        // Three colour bytes without alpha. The commas keep the reads in order.
        b.U8(), b.U8(), b.U8();
    }
    const int lines = b.U8();
    for (int i = 0; i < lines; ++i) {
        b.U16(), b.U8(), b.U8(), b.U8();
    }
    // These widths apply to the style indexes in the records below.
    const int fillBits = static_cast<int>(b.UB(4)), lineBits = static_cast<int>(b.UB(4));
    std::int32_t x = 0, y = 0;
    // Points on the edge count as inside.
    auto inBounds = [&](std::int32_t px, std::int32_t py) {
        if (px < shape.bounds.xMin || px > shape.bounds.xMax || py < shape.bounds.yMin || py > shape.bounds.yMax) {
            Fail("shape point outside its bounds");
        }
    };
    // The last point must equal the first. A contour with a single point, a move without edges, is
    // let through.
    auto closeContour = [&] {
        if (!shape.contours.empty() && shape.contours.back().size() > 1 &&
            shape.contours.back().front() != shape.contours.back().back()) {
            Fail("contour does not close");
        }
    };
    for (;;) {
        // A 0 bit starts a style change with five flags, and five zero flags end the shape. A 1
        // bit starts an edge.
        if (b.UB(1) == 0) {
            const std::uint32_t flags = b.UB(5);
            if (flags == 0) {
                break;
            }
            if (flags & 0x10) {
                Fail("new style arrays are not expected");
            }
            if (flags & 0x01) {
                const int n = static_cast<int>(b.UB(5));
                // A move gives an absolute position, while the edges below add to the current
                // point.
                x = b.SB(n);
                y = b.SB(n);
                // Tests the contour that ends here, so it must run before the new one is added.
                closeContour();
                shape.contours.push_back({{x, y}});
                inBounds(x, y);
            }
            for (std::uint32_t bit : {0x02u, 0x04u}) {
                // Indexes count from 1 and 0 means no fill, so an index equal to the number of
                // fills is still valid.
                if ((flags & bit) && static_cast<int>(b.UB(fillBits)) > fills) {
                    Fail("fill style index beyond the fill styles");
                }
            }
            if ((flags & 0x08) && static_cast<int>(b.UB(lineBits)) > lines) {
                Fail("line style index beyond the line styles");
            }
            continue;
        }
        if (shape.contours.empty()) {
            Fail("edge before any move");
        }
        const bool straight = b.UB(1);
        // Stored two less than it is: a field of 5 means seven bits for each distance.
        const int n = static_cast<int>(b.UB(4)) + 2;
        if (straight) {
            // The first bit says that both distances follow. Otherwise the next bit chooses the
            // one that does, 1 for vertical and 0 for horizontal.
            if (b.UB(1)) {
                x += b.SB(n);
                y += b.SB(n);
            } else if (b.UB(1)) {
                y += b.SB(n);
            } else {
                x += b.SB(n);
            }
        } else {
            // A curve gives its control point first and then its end point relative to that. The
            // control point is held to the bounds as well, but only the end point is recorded.
            x += b.SB(n);
            y += b.SB(n);
            inBounds(x, y);
            x += b.SB(n);
            y += b.SB(n);
        }
        inBounds(x, y);
        shape.contours.back().push_back({x, y});
    }
    closeContour();
    b.Align();
    if (b.Left() != 0) {
        Fail("bytes after the end of the shape");
    }
    return shape;
}

// The optional fields have no markers of their own: the flags say which are there, and they follow
// in the order of the flag bits from 0x02 upward. A field that is not wanted must still be read,
// or the next one would start in the wrong place.
Place ParsePlaceObject2(const Bytes& body) {
    Bits b(body.data(), body.size());
    Place p;
    p.flags = b.U8();
    p.depth = b.U16();
    if (p.flags & 0x80) {
        Fail("clip actions are not expected");
    }
    if (p.flags & 0x02) {
        p.characterId = b.U16();
    }
    if (p.flags & 0x04) {
        p.hasMatrix = true;
        p.matrix = ReadMatrix(b);
    }
    if (p.flags & 0x08) {
        p.hasColor = true;
        p.color = ReadColorTransform(b);
    }
    if (p.flags & 0x10) {
        b.U16();
    }
    if (p.flags & 0x20) {
        p.name = b.String();
    }
    if (p.flags & 0x40) {
        b.U16();
    }
    if (b.Left() != 0) {
        Fail("bytes after the fields of PlaceObject2");
    }
    return p;
}

Flv ParseFlv(const Bytes& file) {
    // The nine header bytes and the first back pointer of four bytes make 13, the smallest
    // possible file.
    if (file.size() < 13 || std::memcmp(file.data(), "FLV", 3) != 0) {
        Fail("not an FLV file");
    }
    if (file[3] != 1) {
        Fail("FLV version " + std::to_string(file[3]));
    }
    if (file[4] & ~0x05) {
        Fail("reserved FLV header flags set");
    }
    Flv flv;
    flv.hasAudio = file[4] & 0x04;
    flv.hasVideo = file[4] & 0x01;
    const std::uint32_t headerSize = BE(&file[5], 4);
    if (headerSize != 9) {
        Fail("FLV header size " + std::to_string(headerSize));
    }
    if (BE(&file[9], 4) != 0) {
        Fail("first back pointer is not 0");
    }
    std::size_t pos = 13;
    while (pos < file.size()) {
        if (file.size() - pos < 11) {
            Fail("tag header cut short at " + std::to_string(pos));
        }
        const std::uint8_t* t = &file[pos];
        // The time stamp is stored as its lower 24 bits followed by its highest byte, so the bytes
        // 00 00 01 01 mean 0x01000001.
        FlvTag tag{static_cast<std::uint8_t>(t[0]), BE(t + 4, 3) | static_cast<std::uint32_t>(t[7]) << 24, {}};
        if (tag.type != 8 && tag.type != 9 && tag.type != 18) {
            Fail("unknown tag type " + std::to_string(tag.type) + " at " + std::to_string(pos));
        }
        const std::uint32_t size = BE(t + 1, 3);
        if (BE(t + 8, 3) != 0) {
            Fail("stream id is not 0");
        }
        // The bytes left must hold the body and the back pointer behind it. The check above
        // ensures at least 11 bytes, so the subtraction cannot wrap.
        if (file.size() - pos - 11 < static_cast<std::size_t>(size) + 4) {
            Fail("tag at " + std::to_string(pos) + " runs past the end");
        }
        tag.body.assign(t + 11, t + 11 + size);
        // The back pointer counts the tag header and the body but not itself: 111 for a body of
        // 100 bytes.
        if (BE(t + 11 + size, 4) != size + 11) {
            Fail("back pointer after the tag at " + std::to_string(pos) + " is wrong");
        }
        pos += 11 + size + 4;
        flv.tags.push_back(std::move(tag));
    }
    return flv;
}

// Returns the name that opens the script data and the numeric entries behind it. Booleans and
// strings are checked for their length and passed over, so they are missing from the map.
std::pair<std::string, std::map<std::string, double>> ParseMetaData(const Bytes& body) {
    std::size_t pos = 0;
    auto need = [&](std::size_t n) {
        // Each read is preceded by this test, so pos does not pass the end and the subtraction
        // cannot wrap.
        if (body.size() - pos < n) {
            Fail("script data cut short");
        }
    };
    auto str = [&] {
        need(2);
        const std::size_t n = BE(&body[pos], 2);
        pos += 2;
        need(n);
        std::string s(body.begin() + static_cast<long>(pos), body.begin() + static_cast<long>(pos + n));
        pos += n;
        return s;
    };
    need(1);
    if (body[pos++] != 0x02) {
        Fail("script tag does not start with a name");
    }
    std::pair<std::string, std::map<std::string, double>> result{str(), {}};
    need(5);
    const std::uint8_t kind = body[pos++];
    if (kind != 0x08 && kind != 0x03) {
        Fail("script data is not an array or object");
    }
    std::uint32_t count = 0;
    if (kind == 0x08) {
        count = BE(&body[pos], 4);
        pos += 4;
    }
    std::uint32_t seen = 0;
    for (;;) {
        const std::string key = str();
        need(1);
        const std::uint8_t type = body[pos++];
        // An empty key followed by type 9 ends the list. It is tested before counting because the
        // stored count leaves the end mark out.
        if (key.empty() && type == 0x09) {
            break;
        }
        ++seen;
        if (type == 0x00) {
            need(8);
            std::uint64_t raw = 0;
            for (int i = 0; i < 8; ++i) {
                // Numbers are doubles with the highest byte first: 40 3E and six zero bytes give
                // 30.0. A repeated key keeps its last value but counts twice.
                raw = raw << 8 | body[pos++];
            }
            result.second[key] = std::bit_cast<double>(raw);
        } else if (type == 0x01) {
            need(1);
            ++pos;
        } else if (type == 0x02) {
            str();
        } else {
            Fail("unexpected value type " + std::to_string(type) + " for " + key);
        }
    }
    if (kind == 0x08 && seen != count) {
        Fail("array says " + std::to_string(count) + " entries, holds " + std::to_string(seen));
    }
    if (pos != body.size()) {
        Fail("bytes after the script data");
    }
    return result;
}

// Unpacks one frame into rows of red, green and blue from the top down. The file stores blocks
// from the bottom left, each with its rows from the bottom up and its pixels as blue, green and
// red.
VideoFrame DecodeScreenVideo(const Bytes& body) {
    if (body.size() < 5) {
        Fail("video tag too short");
    }
    VideoFrame f;
    if ((body[0] & 0x0F) != 3) {
        Fail("video codec " + std::to_string(body[0] & 0x0F) + " is not Screen Video");
    }
    f.key = (body[0] >> 4) == 1;
    // Four bytes hold both pairs of a 4-bit block size and a 12-bit picture size. Block sizes are
    // stored as multiples of 16 less one, so 3 means 64 pixels.
    Bits b(body.data() + 1, 4);
    f.blockWidth = static_cast<int>(b.UB(4) + 1) * 16;
    f.width = static_cast<int>(b.UB(12));
    f.blockHeight = static_cast<int>(b.UB(4) + 1) * 16;
    f.height = static_cast<int>(b.UB(12));
    if (f.width == 0 || f.height == 0) {
        Fail("empty picture");
    }
    // Starts out black. The previous frame is not known here, so the unchanged blocks of a frame
    // that is no key frame stay black.
    f.rgb.assign(static_cast<std::size_t>(f.width) * f.height * 3, 0);
    std::size_t pos = 5;
    for (int bottom = 0; bottom < f.height; bottom += f.blockHeight) {
        // Blocks in the last row and column are cut to the picture: a width of 100 with blocks of
        // 64 gives columns of 64 and 36.
        const int bh = std::min(f.blockHeight, f.height - bottom);
        for (int left = 0; left < f.width; left += f.blockWidth) {
            const int bw = std::min(f.blockWidth, f.width - left);
            if (body.size() - pos < 2) {
                Fail("block size past the end of the frame");
            }
            const std::size_t n = BE(&body[pos], 2);
            pos += 2;
            // A size of 0 marks a block that did not change, which a key frame may not have
            // because nothing comes before it.
            if (n == 0) {
                if (f.key) {
                    Fail("key frame with an unchanged block");
                }
                continue;
            }
            if (body.size() - pos < n) {
                Fail("block data past the end of the frame");
            }
            // The block must unpack to exactly three bytes for each of its pixels, which keeps the
            // copying below within both buffers.
            const Bytes px = Inflate(&body[pos], n, static_cast<std::size_t>(bw) * bh * 3);
            pos += n;
            for (int r = 0; r < bh; ++r) {
                // Turns the row upside down: in a picture of 120 rows, the first row of the first
                // block goes to row 119.
                const int y = f.height - 1 - (bottom + r);
                for (int c = 0; c < bw; ++c) {
                    const std::uint8_t* s = &px[(static_cast<std::size_t>(r) * bw + c) * 3];
                    std::uint8_t* d = &f.rgb[(static_cast<std::size_t>(y) * f.width + left + c) * 3];
                    d[0] = s[2];
                    d[1] = s[1];
                    d[2] = s[0];
                }
            }
        }
    }
    if (pos != body.size()) {
        Fail("bytes after the last block");
    }
    return f;
}

} // namespace reader
