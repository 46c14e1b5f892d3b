#include "maker/preview/MovieInfo.h"
#include "maker/preview/FlashPlayer.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>

using namespace tessary;
using Bytes = std::vector<std::uint8_t>;

namespace {
// Bit writer for the stage rectangle: 5 bits of field width, then four signed fields.
Bytes Rect(int xmin, int xmax, int ymin, int ymax, int nbits) {
    Bytes out;
    std::uint32_t acc = 0;
    int used = 0;
    auto put = [&](std::uint32_t v, int n) {
        for (int i = n - 1; i >= 0; --i) {
            acc = (acc << 1) | ((v >> i) & 1);
            if (++used == 8) {
                out.push_back(std::uint8_t(acc));
                acc = 0;
                used = 0;
            }
        }
    };
    put(static_cast<std::uint32_t>(nbits), 5);
    for (int v : {xmin, xmax, ymin, ymax})
        put(static_cast<std::uint32_t>(v), nbits);
    if (used)
        out.push_back(std::uint8_t(acc << (8 - used)));
    return out;
}

Bytes Swf(char signature, int version, const Bytes& rect, double rate, int frames) {
    Bytes body = rect;
    const int whole = static_cast<int>(rate);
    body.push_back(std::uint8_t((rate - whole) * 256));
    body.push_back(std::uint8_t(whole));
    body.push_back(std::uint8_t(frames & 0xFF));
    body.push_back(std::uint8_t(frames >> 8));
    body.insert(body.end(), {0x40, 0x00}); // End tag
    if (signature == 'C') {
        uLongf n = compressBound(static_cast<uLong>(body.size()));
        Bytes z(n);
        compress(z.data(), &n, body.data(), static_cast<uLong>(body.size()));
        z.resize(n);
        body = z;
    }
    Bytes out = {std::uint8_t(signature), 'W', 'S', std::uint8_t(version), 0, 0, 0, 0};
    for (std::uint8_t b : body) // element-wise: g++ 12 misreads a range insert here as out of bounds
        out.push_back(b);
    return out;
}

void PutBE(Bytes& b, std::uint64_t v, int n) {
    for (int i = n - 1; i >= 0; --i)
        b.push_back(std::uint8_t(v >> (8 * i)));
}
void AmfName(Bytes& b, const std::string& s) {
    PutBE(b, s.size(), 2);
    b.insert(b.end(), s.begin(), s.end());
}
void AmfNumber(Bytes& b, const std::string& name, double d) {
    AmfName(b, name);
    b.push_back(0);
    std::uint64_t bits;
    std::memcpy(&bits, &d, 8);
    PutBE(b, bits, 8);
}

Bytes Flv(std::uint8_t flags, const Bytes& scriptData) {
    Bytes b = {'F', 'L', 'V', 1, flags, 0, 0, 0, 9};
    PutBE(b, 0, 4);
    if (!scriptData.empty()) {
        b.push_back(18);
        PutBE(b, scriptData.size(), 3);
        PutBE(b, 0, 7);
        b.insert(b.end(), scriptData.begin(), scriptData.end());
        PutBE(b, scriptData.size() + 11, 4);
    }
    return b;
}

Bytes MetaData(bool ecma) {
    Bytes s = {2};
    AmfName(s, "onMetaData");
    s.push_back(ecma ? 8 : 3);
    if (ecma)
        PutBE(s, 5, 4);
    AmfName(s, "encoder");
    s.push_back(2);
    AmfName(s, "tessary test");
    AmfName(s, "keys");
    s.push_back(10);
    PutBE(s, 1, 4);
    s.push_back(1);
    s.push_back(1);
    AmfNumber(s, "width", 320);
    AmfNumber(s, "height", 240);
    AmfNumber(s, "duration", 5.5);
    AmfNumber(s, "framerate", 10);
    s.insert(s.end(), {0, 0, 9});
    return s;
}
} // namespace

TEST(MovieInfo, FlashMovieHeaders) {
    const Bytes rect = Rect(0, 9600, 0, 7200, 15);
    struct Case {
        const char* name;
        Bytes bytes;
        int version;
        std::string compression;
        std::optional<double> width, height, rate;
        std::optional<int> frames;
    };
    const Case cases[] = {
        {"plain", Swf('F', 6, rect, 12, 40), 6, "", 480, 360, 12, 40},
        {"zlib", Swf('C', 9, rect, 24.5, 1000), 9, "zlib", 480, 360, 24.5, 1000},
        {"offset stage", Swf('F', 8, Rect(-200, 200, 20, 420, 11), 30, 2), 8, "", 20, 20, 30, 2},
        {"LZMA body left unread", Bytes{'Z', 'W', 'S', 13, 0, 0, 0, 0, 1, 2, 3}, 13, "LZMA", {}, {}, {}, {}},
        {"header only", Bytes{'F', 'W', 'S', 7, 0, 0, 0, 0}, 7, "", {}, {}, {}, {}},
        {"rectangle cut short", Bytes{'F', 'W', 'S', 7, 0, 0, 0, 0, 0x78, 0}, 7, "", {}, {}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TMovieInfo info = ParseMovieHeader(c.bytes);
        EXPECT_EQ(info.Kind, TMovieInfo::TKind::FlashMovie);
        EXPECT_EQ(info.Version, c.version);
        EXPECT_EQ(info.Compression, c.compression);
        EXPECT_EQ(info.Width, c.width);
        EXPECT_EQ(info.Height, c.height);
        EXPECT_EQ(info.FrameRate, c.rate);
        EXPECT_EQ(info.FrameCount, c.frames);
    }
}

TEST(MovieInfo, FlashVideoHeaders) {
    for (bool ecma : {true, false}) {
        SCOPED_TRACE(ecma ? "ECMA array" : "object");
        TMovieInfo info = ParseMovieHeader(Flv(5, MetaData(ecma)));
        EXPECT_EQ(info.Kind, TMovieInfo::TKind::FlashVideo);
        EXPECT_TRUE(info.HasVideo);
        EXPECT_TRUE(info.HasAudio);
        EXPECT_EQ(info.Width, 320);
        EXPECT_EQ(info.Height, 240);
        EXPECT_EQ(info.Duration, 5.5);
        EXPECT_EQ(info.FrameRate, 10);
    }
    TMovieInfo bare = ParseMovieHeader(Flv(4, {}));
    EXPECT_TRUE(bare.HasAudio);
    EXPECT_FALSE(bare.HasVideo);
    EXPECT_FALSE(bare.Width.has_value());
    Bytes cut = Flv(1, MetaData(true));
    cut.resize(cut.size() - 30); // metadata ends inside the numbers
    TMovieInfo partial = ParseMovieHeader(cut);
    EXPECT_EQ(partial.Width, 320);
    EXPECT_FALSE(partial.Duration.has_value());
}

TEST(MovieInfo, FilesThatAreNoMovies) {
    tessary::test::TempDir dir;
    tessary::test::WriteFileText(dir / "notes.swf", "Just some text, not a movie.");
    TMovieInfo text = ReadMovieInfo(dir / "notes.swf");
    EXPECT_EQ(text.Kind, TMovieInfo::TKind::NotAMovie);
    TMovieInfo missing = ReadMovieInfo(dir / "gone.flv");
    EXPECT_EQ(missing.Kind, TMovieInfo::TKind::Missing);
    EXPECT_EQ(missing.Error.rfind("Cannot open file \"" + dir / "gone.flv" + "\".", 0), 0u);
    EXPECT_EQ(ParseMovieHeader({}).Kind, TMovieInfo::TKind::NotAMovie);
}

TEST(MovieInfo, DescriptionLines) {
    const Bytes rect = Rect(0, 9600, 0, 7200, 15);
    EXPECT_EQ(DescribeMovie("C:\\m\\sea.swf", ParseMovieHeader(Swf('C', 9, rect, 24.5, 100))),
              (std::vector<std::string>{"C:\\m\\sea.swf", "Flash movie, version 9 (zlib compressed)",
                                        "Stage: 480 x 360 pixels", "24.50 frames per second, 100 frames"}));
    EXPECT_EQ(DescribeMovie("clip.flv", ParseMovieHeader(Flv(1, MetaData(true)))),
              (std::vector<std::string>{"clip.flv", "Flash video with video", "Size: 320 x 240 pixels",
                                        "Duration: 5.50 seconds", "10 frames per second"}));
    EXPECT_EQ(DescribeMovie("", TMovieInfo{}), (std::vector<std::string>{"No movie chosen."}));
    TMovieInfo missing;
    missing.Error = "Cannot open file \"x\". No such file or directory";
    EXPECT_EQ(DescribeMovie("x", missing)[1], "The file cannot be read: " + missing.Error);
}

TEST(BuiltInPreview, DescribesWhatTheControlWouldPlay) {
    tessary::test::TempDir dir;
    const Bytes swf = Swf('F', 6, Rect(0, 9600, 0, 7200, 15), 12, 40);
    const Bytes flv = Flv(1, MetaData(true));
    tessary::test::WriteFileText(dir / "sea.swf", std::string(swf.begin(), swf.end()));
    tessary::test::WriteFileText(dir / "clip.flv", std::string(flv.begin(), flv.end()));

    TBuiltInPreview preview;
    int changes = 0;
    preview.OnChange = [&](const TBuiltInPreview::TView&) { ++changes; };
    EXPECT_TRUE(preview.View().Lines.empty()); // no movie yet

    preview.SetBackgroundColor(-1);
    preview.SetMovie(dir / "sea.swf");
    auto lines = preview.View().Lines;
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[1], dir / "sea.swf");
    EXPECT_EQ(lines[3], "Stage: 480 x 360 pixels");
    EXPECT_TRUE(preview.View().OwnBackground);

    // A video goes through the player movie, which is told the video's path afterwards.
    preview.SetBackgroundColor(0);
    preview.SetMovie(dir / "nsFLVPlayer.dat");
    EXPECT_NE(preview.View().Lines.at(2).find("cannot be read"), std::string::npos);
    preview.SetVariable("FLVPath", dir / "clip.flv");
    lines = preview.View().Lines;
    EXPECT_EQ(lines.at(1), dir / "clip.flv");
    EXPECT_EQ(lines.at(3), "Size: 320 x 240 pixels");
    EXPECT_EQ(lines.back(), "played by nsFLVPlayer.dat");
    EXPECT_FALSE(preview.View().OwnBackground);
    EXPECT_EQ(preview.View().Background, clBlack);

    preview.SetMovie(""); // an empty path empties the panel
    EXPECT_TRUE(preview.View().Lines.empty());
    EXPECT_EQ(changes, 6);
}
