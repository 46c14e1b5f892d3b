/*
 * Writes a Flash video file whose frames are all complete pictures in the Screen Video format.
 * Each picture added is cut into blocks, compressed and kept in memory as a finished tag body.
 * Finish then puts the header, a metadata tag and the frames in order, with times worked out from
 * the frame rate. It builds the file twice, because the metadata states the size of the whole
 * file.
 */
#include "FlvWriter.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <stdexcept>

namespace swf {

namespace {

constexpr std::uint8_t ScriptTag = 18;
constexpr std::uint8_t VideoTag = 9;
constexpr std::uint8_t ScreenVideo = 3;
constexpr std::uint8_t KeyFrame = 1;

// Writes the lowest bytes of v, highest first, and drops what lies above them, so callers must
// make sure that the value fits.
void PutBE(Bytes& out, std::uint64_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) {
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
}

// A key has a length and no type marker, unlike a string value, for which the caller writes the
// marker first.
void PutAmfKey(Bytes& out, const std::string& s) {
    PutBE(out, s.size(), 2);
    out.insert(out.end(), s.begin(), s.end());
}

void PutAmfNumber(Bytes& out, double d) {
    out.push_back(0x00);
    PutBE(out, std::bit_cast<std::uint64_t>(d), 8);
}

void PutTag(Bytes& out, std::uint8_t type, std::uint32_t timestampMs, const Bytes& body) {
    // The size field has 24 bits, and a larger body would be written with a wrong length.
    if (body.size() > 0xFFFFFF) {
        throw std::length_error("FLV tag larger than 16 MiB");
    }
    const std::size_t tagStart = out.size();
    out.push_back(type);
    PutBE(out, body.size(), 3);
    PutBE(out, timestampMs & 0xFFFFFF, 3);
    // The low 24 bits come first and the top 8 follow: 16777216 ms is written as 00 00 00 and then
    // 01.
    out.push_back(static_cast<std::uint8_t>(timestampMs >> 24)); // extended timestamp
    PutBE(out, 0, 3);                                            // stream id
    out.insert(out.end(), body.begin(), body.end());
    // Covers the 11 header bytes and the body, so a body of 20 bytes gives 31.
    PutBE(out, out.size() - tagStart, 4); // back pointer: size of the tag just written
}

} // namespace

// The part outside the picture is cut off: x = -2 with w = 5 fills columns 0 to 2. A rectangle
// wholly outside or without area changes nothing.
void Picture::Fill(int x, int y, int w, int h, Rgb color) {
    for (int row = std::max(0, y); row < std::min(height, y + h); ++row) {
        for (int col = std::max(0, x); col < std::min(width, x + w); ++col) {
            auto* p = &rgb[(static_cast<std::size_t>(row) * width + col) * 3];
            p[0] = color.r;
            p[1] = color.g;
            p[2] = color.b;
        }
    }
}

Bytes EncodeScreenVideoKeyFrame(const Picture& picture, int blockSize) {
    if (blockSize < 16 || blockSize > 256 || blockSize % 16 != 0) {
        throw std::invalid_argument("Screen Video blocks are 16 to 256 pixels in steps of 16");
    }
    if (picture.width <= 0 || picture.height <= 0 || picture.width > 4095 || picture.height > 4095) {
        throw std::invalid_argument("Screen Video pictures are 1 to 4095 pixels a side");
    }
    BitWriter w;
    // The block size is stored in 4 bits as steps of 16 less one, so 64 becomes 3 and 256 becomes
    // 15. The sides have 12 bits each, hence the limit of 4095.
    w.UB(static_cast<std::uint32_t>(blockSize / 16 - 1), 4);
    w.UB(static_cast<std::uint32_t>(picture.width), 12);
    w.UB(static_cast<std::uint32_t>(blockSize / 16 - 1), 4);
    w.UB(static_cast<std::uint32_t>(picture.height), 12);
    Bytes out = w.Take(); // header fields are big-endian bit fields, so BitWriter packs them as they stand

    // Block rows are counted from the bottom of the picture; the top row may be cut short, as may the last column.
    for (int bottom = 0; bottom < picture.height; bottom += blockSize) {
        // With a height of 100 and blocks of 32, the rows start at 0, 32, 64 and 96, and the last
        // one is 4 pixels high.
        const int blockH = std::min(blockSize, picture.height - bottom);
        for (int left = 0; left < picture.width; left += blockSize) {
            const int blockW = std::min(blockSize, picture.width - left);
            Bytes pixels;
            pixels.reserve(static_cast<std::size_t>(blockW) * blockH * 3);
            for (int r = 0; r < blockH; ++r) {
                const int row = picture.height - 1 - (bottom + r); // picture rows run from the top
                for (int c = 0; c < blockW; ++c) {
                    const auto* p = &picture.rgb[(static_cast<std::size_t>(row) * picture.width + left + c) * 3];
                    // The picture holds red, green, blue, while the format wants blue first.
                    pixels.push_back(p[2]);
                    pixels.push_back(p[1]);
                    pixels.push_back(p[0]);
                }
            }
            // Each block is compressed on its own and preceded by its length in 16 bits, which
            // sets the limit checked below.
            const Bytes packed = Deflate(pixels);
            if (packed.size() > 0xFFFF) {
                throw std::length_error("Screen Video block does not compress below 64 KiB");
            }
            PutBE(out, packed.size(), 2);
            out.insert(out.end(), packed.begin(), packed.end());
        }
    }
    return out;
}

void FlvWriter::AddKeyFrame(const Picture& picture, int blockSize) {
    // The metadata gives one width and height for the whole video, taken from the writer and not
    // from the frames.
    if (picture.width != width_ || picture.height != height_) {
        throw std::invalid_argument("every frame must have the video's size");
    }
    // The frame type is in the high four bits and the codec in the low four, which gives 0x13.
    Bytes body{static_cast<std::uint8_t>(KeyFrame << 4 | ScreenVideo)};
    const Bytes frame = EncodeScreenVideoKeyFrame(picture, blockSize);
    body.insert(body.end(), frame.begin(), frame.end());
    frames_.push_back(std::move(body));
}

Bytes FlvWriter::Finish() const {
    // In seconds: 50 frames at 25 per second last 2.
    const double duration = static_cast<double>(frames_.size()) / frameRate_;

    auto metaData = [&](double fileSize) {
        const std::pair<const char*, double> fields[] = {
            {"duration", duration},        {"width", width_},      {"height", height_}, {"framerate", frameRate_},
            {"videocodecid", ScreenVideo}, {"filesize", fileSize},
        };
        Bytes body{0x02}; // AMF0 string: the event name
        PutAmfKey(body, "onMetaData");
        body.push_back(0x08); // ECMA array with its entry count
        // Counted from the table, so a field added there needs no change here.
        PutBE(body, std::size(fields), 4);
        for (const auto& [key, value] : fields) {
            PutAmfKey(body, key);
            PutAmfNumber(body, value);
        }
        PutBE(body, 0x000009, 3); // empty key and object-end marker
        return body;
    };

    auto build = [&](double fileSize) {
        Bytes out{'F', 'L', 'V', 1, 0x01}; // version 1, video only
        PutBE(out, 9, 4);                  // header size
        PutBE(out, 0, 4);                  // back pointer before the first tag
        PutTag(out, ScriptTag, 0, metaData(fileSize));
        for (std::size_t i = 0; i < frames_.size(); ++i) {
            // Worked out from the frame number and not by adding up rounded steps, so errors do
            // not grow: at 30 frames per second the times are 0, 33, 67 and 100 ms.
            const auto ms = static_cast<std::uint32_t>(std::lround(1000.0 * static_cast<double>(i) / frameRate_));
            PutTag(out, VideoTag, ms, frames_[i]);
        }
        return out;
    };
    // The file size is a number of fixed width, so a first pass gives the size the second one writes.
    return build(static_cast<double>(build(0).size()));
}

} // namespace swf
