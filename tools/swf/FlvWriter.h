// Writes Flash video (FLV) files holding Screen Video frames, with the onMetaData script tag players look for.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "SwfWriter.h"

namespace swf {

// A picture in 24-bit RGB, rows from the top.
struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb; // width * height * 3

    Picture(int w, int h) : width(w), height(h), rgb(static_cast<std::size_t>(w) * h * 3) {}
    void Fill(int x, int y, int w, int h, Rgb color);
};

// Encodes a picture as a Screen Video key frame: blocks of blockSize pixels (a multiple of 16, up to 256), from the
// bottom left row by row upwards, each a zlib stream of its BGR pixels with rows from the bottom.
Bytes EncodeScreenVideoKeyFrame(const Picture& picture, int blockSize);

class FlvWriter {
public:
    FlvWriter(int width, int height, double frameRate) : width_(width), height_(height), frameRate_(frameRate) {}

    void AddKeyFrame(const Picture& picture, int blockSize);

    // Header, the onMetaData tag (numbers only: width, height, duration, framerate, videocodecid, filesize) and the
    // video tags, each followed by its back pointer.
    Bytes Finish() const;

private:
    int width_, height_;
    double frameRate_;
    std::vector<Bytes> frames_; // video tag bodies
};

} // namespace swf
