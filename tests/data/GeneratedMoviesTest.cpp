// The movies our build ships and the example movies, read back with the tests' own reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

#include "FlashReader.h"

using namespace reader;

namespace {

// The macro has to expand to a string literal, since the case list below also pastes it directly
// to a file name.
const std::string DataOut = TESSARY_DATA_OUT;
const std::string Examples = TESSARY_DATA_EXAMPLES;

struct MovieCase {
    const char* path;
    bool compressed;
    int width, height; // pixels
    bool animated;     // more than one frame, things moving
    bool scripted;     // holds a DoAction
};

// GoogleTest prints a parameter through this operator, so a failing case shows its path instead of
// a dump of the struct's bytes.
std::ostream& operator<<(std::ostream& os, const MovieCase& c) {
    return os << c.path;
}

class ShippedMovie : public ::testing::TestWithParam<MovieCase> {};

// Walks every action of a block and its function bodies.
void ForEachAction(const std::vector<Action>& block, const std::function<void(const Action&)>& visit) {
    // Pre-order: a function definition is visited before the actions of its body, however deeply
    // functions nest.
    for (const auto& a : block) {
        visit(a);
        ForEachAction(a.body, visit);
    }
}

TEST_P(ShippedMovie, ReadsBackWhole) {
    const auto& c = GetParam();
    Swf swf;
    // The assertion is fatal because the checks below would otherwise run on an empty movie.
    ASSERT_NO_THROW(swf = ParseSwf(ReadFile(c.path))) << c.path;
    EXPECT_EQ(swf.compressed, c.compressed);
    EXPECT_GE(swf.version, 8) << "NetStream and DefineFunction2 need a recent player";
    EXPECT_EQ(swf.frame.xMin, 0);
    EXPECT_EQ(swf.frame.yMin, 0);
    // The frame rectangle is in twips, 20 to a pixel: 320 by 240 pixels reads back as 6400 by
    // 4800.
    EXPECT_EQ(swf.frame.xMax, c.width * 20);
    EXPECT_EQ(swf.frame.yMax, c.height * 20);
    EXPECT_GT(swf.frameRate, 0);

    // Version 8 movies open with FileAttributes; frames counted in the header match the ShowFrame tags.
    ASSERT_FALSE(swf.tags.empty());
    EXPECT_EQ(swf.tags.front().code, 69);
    const auto frames = std::count_if(swf.tags.begin(), swf.tags.end(), [](const Tag& t) { return t.code == 1; });
    EXPECT_EQ(frames, swf.frameCount);
    EXPECT_EQ(c.animated, swf.frameCount > 1);

    // Every character placed was defined before; every shape is well formed.
    std::set<std::uint16_t> defined;
    std::map<std::uint16_t, std::set<std::string>> placements; // depth -> distinct matrix and colour encodings
    bool sawAction = false;
    // Tags are taken in file order, so a placement that comes ahead of its definition fails even
    // if the character is defined later.
    for (const auto& tag : swf.tags) {
        SCOPED_TRACE("tag " + std::to_string(tag.code));
        switch (tag.code) {
        case 2: {
            Shape shape;
            ASSERT_NO_THROW(shape = ParseDefineShape(tag.body));
            EXPECT_FALSE(shape.contours.empty());
            defined.insert(shape.id);
            break;
        }
        // DefineVideoStream: its fixed fields take 10 bytes and start with the character id, low
        // byte first, so bytes 05 01 give 0x0105, which is 261.
        case 60:
            ASSERT_GE(tag.body.size(), 10u);
            defined.insert(static_cast<std::uint16_t>(tag.body[0] | tag.body[1] << 8));
            break;
        case 26: {
            Place p;
            ASSERT_NO_THROW(p = ParsePlaceObject2(tag.body));
            // An id of 0 is the default left when the tag names no character, as when it only
            // changes what already lies at that depth.
            if (p.characterId != 0) {
                EXPECT_TRUE(defined.contains(p.characterId)) << "character " << p.characterId << " placed undefined";
            }
            if (p.hasMatrix && p.hasColor) {
                const auto& m = p.matrix;
                // The set collapses equal strings, so its size counts distinct looks at this
                // depth, not placements. Scale, the second rotation term and alpha are not part of
                // the string.
                placements[p.depth].insert(std::to_string(m.tx) + "," + std::to_string(m.ty) + "," +
                                           std::to_string(m.rotate0) + "/" + std::to_string(p.color.mul[0]) + "," +
                                           std::to_string(p.color.mul[1]) + "," + std::to_string(p.color.mul[2]));
            }
            break;
        }
        case 12:
            sawAction = true;
            EXPECT_NO_THROW(ParseActions(tag.body.data(), tag.body.size(), true));
            break;
        default:
            break;
        }
    }
    // Checked both ways: a scripted movie must hold a DoAction, and an unscripted one must hold
    // none.
    EXPECT_EQ(sawAction, c.scripted);
    if (c.animated) {
        // Shapes that move and change colour: every animated depth takes many different places and colours.
        ASSERT_GE(placements.size(), 3u);
        for (const auto& [depth, seen] : placements) {
            // The division is whole: 50 frames need at least 26 different looks at a depth, and so
            // do 51.
            EXPECT_GT(seen.size(), swf.frameCount / 2u) << "depth " << depth << " barely changes";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Files, ShippedMovie,
                         ::testing::Values(MovieCase{TESSARY_DATA_OUT "/FLVPlayer.swf", false, 320, 240, false, true},
                                           MovieCase{TESSARY_DATA_OUT "/nsFLVPlayer.dat", false, 320, 240, false, true},
                                           MovieCase{TESSARY_DATA_EXAMPLES "/demo.swf", true, 480, 360, true, false}));

// What the page and the maker rely on in the player: the variables it reads, the video object it drives.
class PlayerScript : public ::testing::Test {
protected:
    // Runs anew before each test of the fixture, so every test gets its own parsed movie and sets.
    // A FormatError thrown here fails that test.
    void SetUp() override {
        swf = ParseSwf(ReadFile(DataOut + "/FLVPlayer.swf"));
        for (const auto& tag : swf.tags) {
            if (tag.code == 12) {
                // Only one block is kept: with several DoAction tags, the last one is what the
                // tests see.
                script = ParseActions(tag.body.data(), tag.body.size(), true);
            }
            if (tag.code == 26) {
                const Place p = ParsePlaceObject2(tag.body);
                if (!p.name.empty()) {
                    names.insert(p.name);
                }
            }
        }
        // Names read as variables: a push whose last value is a string, followed by GetVariable.
        std::function<void(const std::vector<Action>&)> walk = [&](const std::vector<Action>& block) {
            for (std::size_t i = 0; i < block.size(); ++i) {
                // The bound is tested first, so the last action of a block never looks past the
                // end. GetVariable pops the top of the stack, hence the last string: pushing "a",
                // "file" records "file" as read, while both go into strings.
                if (i + 1 < block.size() && block[i].code == 0x96 && block[i + 1].code == 0x1C &&
                    !block[i].pushedStrings.empty()) {
                    readVariables.insert(block[i].pushedStrings.back());
                }
                for (const auto& s : block[i].pushedStrings) {
                    strings.insert(s);
                }
                // A body is walked as a block of its own, so a push and a GetVariable on either
                // side of a function boundary are not paired.
                walk(block[i].body);
            }
        };
        walk(script);
    }
    Swf swf;
    std::vector<Action> script;
    std::set<std::string> names, readVariables, strings;
};

TEST_F(PlayerScript, ReadsThePageAndPreviewVariables) {
    for (const char* v : {"file", "autostart", "repeat", "FLVPath"}) {
        EXPECT_TRUE(readVariables.contains(v)) << v;
    }
    // These are looked for among all pushed strings, because they are values and not names passed
    // to GetVariable.
    EXPECT_TRUE(strings.contains("always"));
    EXPECT_TRUE(strings.contains("true"));
}

TEST_F(PlayerScript, DrivesANamedVideoFromANetStreamAndLoopsOnStop) {
    // The instance name given at placement and the variable the script reads must be the same, or
    // the script would not reach the video object.
    ASSERT_TRUE(names.contains("video"));
    EXPECT_TRUE(readVariables.contains("video"));
    for (const char* s :
         {"NetConnection", "NetStream", "attachVideo", "play", "seek", "onStatus", "NetStream.Play.Stop"}) {
        EXPECT_TRUE(strings.contains(s)) << s;
    }
}

TEST_F(PlayerScript, FollowsTheStage) {
    for (const char* s : {"scaleMode", "noScale", "align", "TL", "onResize", "addListener", "_width", "_height"}) {
        EXPECT_TRUE(strings.contains(s)) << s;
    }
}

TEST_F(PlayerScript, HasFunctionsWithBodies) {
    int functions = 0;
    ForEachAction(script, [&](const Action& a) {
        if (a.code == 0x9B || a.code == 0x8E) {
            ++functions;
            EXPECT_FALSE(a.body.empty()) << "function " << a.functionName;
        }
    });
    // Without this, a script with no functions would pass, as the check on bodies would never run.
    EXPECT_GT(functions, 0);
}

TEST(ShippedPlayer, BothNamesHoldTheSameMovie) {
    EXPECT_EQ(ReadFile(DataOut + "/FLVPlayer.swf"), ReadFile(DataOut + "/nsFLVPlayer.dat"));
}

// The example video: container, metadata and every Screen Video frame.
TEST(ExampleVideo, ContainerMetadataAndFrames) {
    const Bytes file = ReadFile(Examples + "/demo.flv");
    Flv flv;
    ASSERT_NO_THROW(flv = ParseFlv(file));
    EXPECT_TRUE(flv.hasVideo);
    EXPECT_FALSE(flv.hasAudio);
    // One metadata tag and at least two frames, so the comparison of neighbouring frames at the
    // end has a pair to look at.
    ASSERT_GE(flv.tags.size(), 3u);
    ASSERT_EQ(flv.tags.front().type, 18) << "onMetaData comes first";

    std::pair<std::string, std::map<std::string, double>> meta;
    ASSERT_NO_THROW(meta = ParseMetaData(flv.tags.front().body));
    EXPECT_EQ(meta.first, "onMetaData");
    auto& m = meta.second;
    // Presence is tested before any lookup with [], which would itself insert a missing key with
    // the value 0.
    for (const char* key : {"width", "height", "duration", "framerate", "videocodecid", "filesize"}) {
        EXPECT_TRUE(m.contains(key)) << key;
    }
    EXPECT_EQ(m["videocodecid"], 3);
    EXPECT_EQ(m["filesize"], static_cast<double>(file.size()));

    std::vector<VideoFrame> frames;
    std::uint32_t lastTime = 0;
    for (std::size_t i = 1; i < flv.tags.size(); ++i) {
        SCOPED_TRACE("tag " + std::to_string(i));
        ASSERT_EQ(flv.tags[i].type, 9);
        EXPECT_GE(flv.tags[i].timestamp, lastTime);
        lastTime = flv.tags[i].timestamp;
        VideoFrame f;
        ASSERT_NO_THROW(f = DecodeScreenVideo(flv.tags[i].body));
        // Each body is decoded without the frame before it, so every frame has to be complete in
        // itself.
        EXPECT_TRUE(f.key);
        EXPECT_EQ(f.width, m["width"]);
        EXPECT_EQ(f.height, m["height"]);
        frames.push_back(std::move(f));
    }
    // Duration and rate agree with the frames; the video lasts a few seconds.
    EXPECT_NEAR(m["duration"], frames.size() / m["framerate"], 1e-9);
    // The last frame starts one frame time before the end: 30 frames at 10 a second last 3 s, and
    // the last is stamped 2.9 s. The tolerance is 1 ms because timestamps are whole milliseconds.
    EXPECT_NEAR(lastTime / 1000.0, (frames.size() - 1) / m["framerate"], 0.001);
    EXPECT_GE(m["duration"], 2);
    EXPECT_LE(m["duration"], 10);
    // Each frame differs from the one before, so a player showing it visibly moves.
    for (std::size_t i = 1; i < frames.size(); ++i) {
        EXPECT_NE(frames[i].rgb, frames[i - 1].rgb) << "frame " << i;
    }
}

} // namespace
