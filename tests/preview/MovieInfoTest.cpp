/*
 * Builds small Flash movies and Flash videos byte by byte and checks what the preview code reads
 * from them and tells the user. Rect and Swf lay out movies; PutBE, the Amf helpers, MetaData and
 * Flv lay out videos. The bytes go to ParseMovieHeader directly, or through files to ReadMovieInfo
 * and TBuiltInPreview. The resulting TMovieInfo is checked field by field, then as the lines
 * DescribeMovie makes of it, and last as the view of the built-in preview.
 */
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
    // Appends the low n bits of v, highest first, and emits a byte whenever eight have gathered.
    // The fields follow one another without regard to byte borders.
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
    for (int v : {xmin, xmax, ymin, ymax}) {
        // The cast keeps the two's complement pattern and put takes its low nbits, so -200 in 11
        // bits goes out as 1848. Each value must fit the signed range of nbits: -1024 to 1023 for
        // 11 bits.
        put(static_cast<std::uint32_t>(v), nbits);
    }
    // Fills the last byte with zeros on the right, since what follows starts on a byte border.
    // With 15-bit fields the rectangle takes 5 + 4 * 15 = 65 bits, so the ninth byte carries one
    // bit.
    if (used) {
        out.push_back(std::uint8_t(acc << (8 - used)));
    }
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
        // compress reads n as the room available and sets it to the length written, so the buffer
        // starts at the worst case and is cut afterwards. Only the body is compressed; the eight
        // header bytes stay plain.
        uLongf n = compressBound(static_cast<uLong>(body.size()));
        Bytes z(n);
        compress(z.data(), &n, body.data(), static_cast<uLong>(body.size()));
        z.resize(n);
        body = z;
    }
    // The four zeros stand where the format keeps the file length, so these tests also show that
    // the parser does not need that field to be right.
    Bytes out = {std::uint8_t(signature), 'W', 'S', std::uint8_t(version), 0, 0, 0, 0};
    for (std::uint8_t b : body) { // element-wise: g++ 12 misreads a range insert here as out of bounds
        out.push_back(b);
    }
    return out;
}

// Appends the low n bytes of v, highest first: 300 in two bytes gives 0x01, 0x2C. FLV and AMF
// numbers use this order, unlike the little-endian fields in Swf.
void PutBE(Bytes& b, std::uint64_t v, int n) {
    for (int i = n - 1; i >= 0; --i) {
        b.push_back(std::uint8_t(v >> (8 * i)));
    }
}
// A two-byte length and then the characters, with no terminator. String values have the same
// layout, so MetaData also uses this after the type byte 2.
void AmfName(Bytes& b, const std::string& s) {
    PutBE(b, s.size(), 2);
    b.insert(b.end(), s.begin(), s.end());
}
void AmfNumber(Bytes& b, const std::string& name, double d) {
    AmfName(b, name);
    b.push_back(0);
    std::uint64_t bits;
    // Copies the bit pattern of the double instead of converting its value; PutBE then sends it
    // highest byte first. 5.5 goes out as 0x40, 0x16 and six zero bytes.
    std::memcpy(&bits, &d, 8);
    PutBE(b, bits, 8);
}

// Bit 0 of flags announces video and bit 2 audio, so 5 means both. The header is nine bytes long
// and is followed by a zero size for the tag before the first. The script tag's closing size
// counts its 11 header bytes as well as the data.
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
    // Type 8 is an ECMA array, which carries a four-byte count before its entries; type 3 is an
    // object, which has none. From there on both forms have the same layout.
    s.push_back(ecma ? 8 : 3);
    if (ecma) {
        PutBE(s, 5, 4);
    }
    AmfName(s, "encoder");
    s.push_back(2);
    AmfName(s, "tessary test");
    // An array holding one boolean, placed before the numbers together with the string above. The
    // parser has to step over both values correctly to reach width.
    AmfName(s, "keys");
    s.push_back(10);
    PutBE(s, 1, 4);
    s.push_back(1);
    s.push_back(1);
    AmfNumber(s, "width", 320);
    AmfNumber(s, "height", 240);
    AmfNumber(s, "duration", 5.5);
    AmfNumber(s, "framerate", 10);
    // An empty name followed by the type byte 9 closes the object or array.
    s.insert(s.end(), {0, 0, 9});
    return s;
}
} // namespace

TEST(MovieInfo, FlashMovieHeaders) {
    // Stage sizes are in twentieths of a pixel, so 9600 by 7200 means 480 by 360 pixels.
    const Bytes rect = Rect(0, 9600, 0, 7200, 15);
    struct Case {
        const char* name;
        Bytes bytes;
        int version;
        std::string compression;
        // Left empty where the header cannot tell the value; comparing optionals then demands that
        // the parser leaves it empty too, rather than reporting 0.
        std::optional<double> width, height, rate;
        std::optional<int> frames;
    };
    // The offset stage shows that size is maximum minus minimum: (200 + 200) / 20 and (420 - 20) /
    // 20 both give 20. In the rectangle cut short, 0x78 begins with the bits 01111, a width of 15,
    // so 65 bits are needed where 16 exist. Signature and version must still be reported then.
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
        // Compares addresses, so the parser must point at the very entry that MovieKindOf returns
        // for this extension, not at an equal copy.
        EXPECT_EQ(info.Kind, &MovieKindOf("x.swf"));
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
        EXPECT_EQ(info.Kind, &MovieKindOf("x.flv"));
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
    // The last 30 bytes are the closing tag size (4), the end mark (3), the framerate entry (20)
    // and three bytes of the duration's number. Width and height come earlier and stay whole, so
    // the parser must keep what it read before the data ran out.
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
    EXPECT_EQ(text.State, TMovieInfo::TState::NotAMovie);
    TMovieInfo missing = ReadMovieInfo(dir / "gone.flv");
    EXPECT_EQ(missing.State, TMovieInfo::TState::Missing);
    EXPECT_EQ(missing.Error.rfind("Cannot open file \"" + dir / "gone.flv" + "\".", 0), 0u);
    // No bytes at all count as a file that is no movie; Missing is for a file that could not be
    // opened.
    EXPECT_EQ(ParseMovieHeader({}).State, TMovieInfo::TState::NotAMovie);
}

TEST(MovieInfo, DescriptionLines) {
    const Bytes rect = Rect(0, 9600, 0, 7200, 15);
    const std::string wallpaper = "It will play as the desktop wallpaper.";
    TMovieInfo video = ParseMovieHeader(Flv(1, MetaData(true)));
    TMovieInfo longVideo = video;
    // One hour, two minutes and 5.4 seconds; the expected text drops the seconds once there are
    // hours.
    longVideo.Duration = 3725.4;
    longVideo.HasAudio = true;
    // State stays at its default, as in the case with no movie chosen; only the path and Error
    // differ between the two.
    TMovieInfo missing;
    missing.Error = "Cannot open file \"x\". No such file or directory";
    struct Case {
        const char* name;
        std::string path;
        TMovieInfo info;
        std::vector<std::string> lines;
    };
    // A movie's running time is frames divided by rate: 100 / 24.5 gives 4.1 seconds, 1 / 12 gives
    // 0.1, and 3125 / 25 = 125 gives 2 minutes 5 seconds. The paths show that both kinds of slash
    // end a folder name. Without size and rate their parts are left out.
    const Case cases[] = {
        {"movie",
         "C:\\m\\sea.swf",
         ParseMovieHeader(Swf('C', 9, rect, 24.5, 100)),
         {"sea.swf", "Flash movie, 480 x 360 pixels", "100 frames at 24.5 frames per second (4.1 seconds)", wallpaper}},
        {"one frame",
         "one.swf",
         ParseMovieHeader(Swf('F', 6, rect, 12, 1)),
         {"one.swf", "Flash movie, 480 x 360 pixels", "1 frame at 12 frames per second (0.1 seconds)", wallpaper}},
        {"movie of minutes",
         "long.swf",
         ParseMovieHeader(Swf('F', 6, rect, 25, 3125)),
         {"long.swf", "Flash movie, 480 x 360 pixels", "3125 frames at 25 frames per second (2 minutes 5 seconds)",
          wallpaper}},
        {"header only",
         "bare.swf",
         ParseMovieHeader(Bytes{'F', 'W', 'S', 7, 0, 0, 0, 0}),
         {"bare.swf", "Flash movie", wallpaper}},
        {"silent video",
         "clip.flv",
         video,
         {"clip.flv", "Flash video, 320 x 240 pixels, without sound", "Running time: 5.5 seconds", wallpaper}},
        {"video of an hour",
         "/v/long.flv",
         longVideo,
         {"long.flv", "Flash video, 320 x 240 pixels, with sound", "Running time: 1 hour 2 minutes", wallpaper}},
        {"no movie",
         "",
         TMovieInfo{},
         {"No movie chosen yet.",
          "Press Open... to choose the Flash movie (.swf) or Flash video (.flv) that the wallpaper will play."}},
        {"unreadable", "x", missing, {"x", "The file cannot be read: " + missing.Error}},
        {"no movie at all",
         "notes.swf",
         ParseMovieHeader(Bytes{'h', 'e', 'l', 'l', 'o'}),
         {"notes.swf", "The file is neither a Flash movie nor a Flash video. The wallpaper could not play it."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DescribeMovie(c.path, c.info), c.lines);
    }
}

TEST(BuiltInPreview, DescribesWhatTheControlWouldPlay) {
    tessary::test::TempDir dir;
    const Bytes swf = Swf('F', 6, Rect(0, 9600, 0, 7200, 15), 12, 40);
    const Bytes flv = Flv(1, MetaData(true));
    tessary::test::WriteFileText(dir / "sea.swf", std::string(swf.begin(), swf.end()));
    tessary::test::WriteFileText(dir / "clip.flv", std::string(flv.begin(), flv.end()));
    const std::string note =
        "No Flash player is installed here, so this page describes the movie instead of playing it.";

    TBuiltInPreview preview;
    // Counts notifications. The setters are called six times below, and each call must report
    // exactly one change.
    int changes = 0;
    preview.OnChange = [&](const TBuiltInPreview::TView&) { ++changes; };
    // No movie yet: how to choose one.
    EXPECT_EQ(preview.View().Lines, DescribeMovie("", TMovieInfo{}));

    // -1 leaves the background to the movie, which OwnBackground reports; 0 below is a real
    // colour, black.
    preview.SetBackgroundColor(-1);
    preview.SetMovie(dir / "sea.swf");
    auto lines = preview.View().Lines;
    // DescribeMovie gives four lines for such a movie; the preview adds two more, of which the
    // note is the last.
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], "sea.swf");
    EXPECT_EQ(lines[1], "Flash movie, 480 x 360 pixels");
    EXPECT_EQ(lines.back(), note);
    EXPECT_TRUE(preview.View().OwnBackground);

    // A video goes through the player movie, which is told the video's path afterwards; the panel tells of the video
    // and never of the player.
    preview.SetBackgroundColor(0);
    // This file is never created here, so the preview must recognise the player by its name and
    // wait for FLVPath instead of describing an unreadable movie.
    preview.SetMovie(dir / "nsFLVPlayer.dat");
    preview.SetVariable("FLVPath", dir / "clip.flv");
    lines = preview.View().Lines;
    EXPECT_EQ(lines.at(0), "clip.flv");
    EXPECT_EQ(lines.at(1), "Flash video, 320 x 240 pixels, without sound");
    EXPECT_EQ(lines.back(), note);
    for (const auto& line : lines) {
        EXPECT_EQ(line.find("nsFLVPlayer"), std::string::npos) << line;
    }
    EXPECT_FALSE(preview.View().OwnBackground);
    EXPECT_EQ(preview.View().Background, clBlack);

    preview.SetMovie(""); // an empty path: back to the hint
    EXPECT_EQ(preview.View().Lines, DescribeMovie("", TMovieInfo{}));
    EXPECT_EQ(changes, 6);
}
