// The writer library on small inputs whose right answer is known, read back with the tests' own reader.
#include <gtest/gtest.h>

#include <cmath>

#include "ActionAssembler.h"
#include "FlvWriter.h"
#include "SwfWriter.h"

#include "FlashReader.h"

namespace {

// Feeds small inputs to the swf writer classes and reads the bytes back through the separate
// reader namespace, so writer and reader have to agree on the format. The tests climb from bit
// fields through records, shapes and action code to whole SWF and FLV files. Each builds its own
// objects and shares no state with the others. Most end in a comparison with known numbers, and
// several also check that input the format cannot hold is refused with a particular exception.
TEST(BitFields, SignedValuesRoundTripAtTheirSmallestWidth) {
    // The values sit on both sides of width limits: in two's complement 63 and -64 fit in seven
    // bits, while 64 and -65 need eight. The last two need all 32 bits, which is why the width is
    // stored in six bits; five would stop at 31.
    const std::int32_t values[] = {0,     1,       -1,         2,          -2,
                                   63,    -64,     64,         -65,        8191,
                                   -8192, 1 << 20, -(1 << 20), 0x7FFFFFFF, static_cast<std::int32_t>(0x80000000)};
    swf::BitWriter w;
    for (auto v : values) {
        w.UB(static_cast<std::uint32_t>(swf::BitsForSigned(v)), 6);
        w.SB(v, swf::BitsForSigned(v));
    }
    const auto bytes = w.Take();
    reader::Bits r(bytes.data(), bytes.size());
    for (auto v : values) {
        // The width is taken from the stream, not worked out again, so a wrong width also throws
        // off the values after it.
        const int n = static_cast<int>(r.UB(6));
        EXPECT_EQ(r.SB(n), v) << "width " << n;
    }
}

// Three bits hold 0 to 7 unsigned and -4 to 3 signed. The values 8, 4 and -5 are each one step
// outside, and -4 is the lowest that fits.
TEST(BitFields, RefuseValuesWiderThanTheirField) {
    swf::BitWriter w;
    EXPECT_THROW(w.UB(8, 3), std::out_of_range);
    EXPECT_THROW(w.SB(4, 3), std::out_of_range);
    EXPECT_THROW(w.SB(-5, 3), std::out_of_range);
    EXPECT_NO_THROW(w.SB(-4, 3));
}

TEST(Records, RectMatrixAndColourTransformReadBack) {
    struct Case {
        swf::Matrix m;
        swf::ColorTransform c;
    };
    // The rows cover default records, translation alone, scaling with multipliers alone, rotation
    // with additions alone, and a mirrored matrix with both colour parts.
    const Case cases[] = {
        {{}, {}},
        {{1, 1, 0, 0, 200, -3000}, {256, 256, 256, 256, 0, 0, 0, 0}},
        {{0.5, 2.25, 0, 0, 0, 0}, {64, 128, 255, 256, 0, 0, 0, 0}},
        {{0.8660, 0.8660, 0.5, -0.5, -9600, 7200}, {256, 256, 256, 256, -255, 10, 255, 0}},
        {{-1, 1, 0, 0, 1, 1}, {0, 0, 0, 128, 255, 255, 255, 0}},
    };
    for (const auto& c : cases) {
        swf::BitWriter w;
        swf::WriteRect(w, {-20, 9600, -1, 7200});
        swf::WriteMatrix(w, c.m);
        swf::WriteColorTransform(w, c.c);
        const auto bytes = w.Take();
        reader::Bits r(bytes.data(), bytes.size());
        const auto rect = reader::ReadRect(r);
        EXPECT_EQ(rect.xMin, -20);
        EXPECT_EQ(rect.xMax, 9600);
        EXPECT_EQ(rect.yMin, -1);
        EXPECT_EQ(rect.yMax, 7200);
        const auto m = reader::ReadMatrix(r);
        // Scale and rotation are stored as 16.16 fixed point, so a value may be off by up to one
        // step of 1/65536: 0.8660 is 56754.176 steps and cannot be stored exactly. Translations
        // are whole numbers and must match exactly.
        EXPECT_NEAR(m.scaleX, c.m.scaleX, 1.0 / 65536);
        EXPECT_NEAR(m.scaleY, c.m.scaleY, 1.0 / 65536);
        EXPECT_NEAR(m.rotate0, c.m.rotate0, 1.0 / 65536);
        EXPECT_NEAR(m.rotate1, c.m.rotate1, 1.0 / 65536);
        EXPECT_EQ(m.tx, c.m.translateX);
        EXPECT_EQ(m.ty, c.m.translateY);
        const auto ct = reader::ReadColorTransform(r);
        const int mul[] = {c.c.rMul, c.c.gMul, c.c.bMul, c.c.aMul}, add[] = {c.c.rAdd, c.c.gAdd, c.c.bAdd, c.c.aAdd};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(ct.mul[i], mul[i]);
            EXPECT_EQ(ct.add[i], add[i]);
        }
        // Nothing may be left over, which shows that the reader consumed as much as the three
        // records wrote.
        EXPECT_EQ(r.Left(), 0u);
    }
}

TEST(Shapes, ContoursCloseAndStayInBounds) {
    struct Case {
        const char* name;
        swf::ShapeBuilder shape;
        std::size_t contours;
    };
    // The last shape has edges too long for one record. A straight edge stores each delta in at
    // most 17 signed bits, up to 65535, while its second line moves by -199999 and -100003.
    Case cases[] = {
        {"rectangle", swf::ShapeBuilder({1, 2, 3}).Rectangle(-100, -50, 200, 100), 1},
        {"circle", swf::ShapeBuilder({1, 2, 3}).Circle(300, -40, 777), 1},
        {"two squares", swf::ShapeBuilder({1, 2, 3}).Rectangle(0, 0, 10, 10).Rectangle(4000, 4000, 4000, 20), 2},
        {"far corner", swf::ShapeBuilder({1, 2, 3}).MoveTo(0, 0).LineTo(100000, 3).LineTo(-99999, -100000).LineTo(0, 0),
         1},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        reader::Shape s;
        ASSERT_NO_THROW(s = reader::ParseDefineShape(c.shape.Build(7)));
        EXPECT_EQ(s.id, 7);
        EXPECT_EQ(s.contours.size(), c.contours);
    }
    // A circle's anchors lie on the circle.
    const auto circle = reader::ParseDefineShape(swf::ShapeBuilder({}).Circle(0, 0, 1000).Build(1));
    for (const auto& [x, y] : circle.contours.at(0)) {
        // Anchors have whole-number coordinates. Rounding both to the nearest shifts a point by at
        // most about 0.71, so 1.5 leaves some room beyond that.
        EXPECT_NEAR(std::hypot(x, y), 1000, 1.5);
    }
}

// Assembles, then parses the block with the reader and follows each branch to the action it names.
TEST(Assembler, BranchesLandOnTheirLabels) {
    swf::Actions a;
    a.Label("top");
    a.Push("x").GetVariable().Not().If("skip"); // forward over a push of a long string
    // The 300-character string pushes the "skip" target more than 255 bytes ahead, so the branch
    // offset needs both of its bytes. The other arguments put the remaining value types into the
    // same push.
    a.Push(std::string(300, 'a'), 1, 2.5, true, swf::Null{}, swf::Undefined{}, swf::Register{3}).Pop();
    a.Label("skip");
    a.Push("y", 1).SetVariable();
    a.Push(false).If("top"); // backward
    a.Jump("end");
    // Stands between the jump and its label so that a jump landing one action short would find
    // this instead of the end byte.
    a.Stop();
    a.Label("end");
    const auto bytes = a.Assemble();
    std::vector<reader::Action> actions;
    ASSERT_NO_THROW(actions = reader::ParseActions(bytes.data(), bytes.size(), true));
    // Looks an action up by its exact byte offset. A branch into the middle of an action matches
    // nothing and throws.
    auto at = [&](long offset) -> const reader::Action& {
        for (const auto& x : actions) {
            if (static_cast<long>(x.offset) == offset) {
                return x;
            }
        }
        throw std::runtime_error("no action at offset");
    };
    int branches = 0;
    for (const auto& x : actions) {
        // Code 0x9D is If, 0x99 is Jump and 0x96 is Push. The two Ifs are told apart by direction:
        // only the one to "skip" goes forward.
        if (x.code == 0x9D && x.branchTarget > static_cast<long>(x.offset)) {
            const auto& target = at(x.branchTarget); // "skip": the push of "y"
            EXPECT_EQ(target.code, 0x96);
            ASSERT_FALSE(target.pushedStrings.empty());
            EXPECT_EQ(target.pushedStrings.front(), "y");
            ++branches;
        } else if (x.code == 0x9D) {
            EXPECT_EQ(x.branchTarget, 0); // "top"
            ++branches;
        } else if (x.code == 0x99) {
            EXPECT_EQ(at(x.branchTarget).code, 0x00); // "end": the end byte, past the Stop
            ++branches;
        }
    }
    // Without this count the test would pass even if the loop had met no branches.
    EXPECT_EQ(branches, 3);
}

TEST(Assembler, FunctionBodiesAreSelfContained) {
    swf::Actions body;
    // The label "out" is set after SetVariable, and the nested function is appended next, so the
    // branch must land on that function.
    body.Push(swf::Register{1}).Not().If("out").Push("hit", true).SetVariable().Label("out");
    swf::Actions inner;
    inner.Push(1).Return();
    body.DefineFunction("", {}, inner).Pop();

    swf::Actions a;
    a.Push("before").Pop();
    // The same body goes into both functions, so its label "out" has to be resolved separately in
    // each. Here p is kept in register 1, which the body reads, and register 0 for q means it is
    // passed as a named variable.
    a.DefineFunction2("f", {{"p", 1}, {"q", 0}}, 2, swf::Actions::SuppressAll, body);
    a.DefineFunction("g", {"x", "y"}, body);
    a.Jump("last").Push("skipped").Pop().Label("last");
    const auto bytes = a.Assemble();
    std::vector<reader::Action> actions;
    ASSERT_NO_THROW(actions = reader::ParseActions(bytes.data(), bytes.size(), true));
    int functions = 0;
    for (const auto& x : actions) {
        if (x.code == 0x8E || x.code == 0x9B) {
            // Only functions at the outer level are counted; the nested ones sit inside x.body, so
            // the total is 2 and not 4.
            ++functions;
            EXPECT_EQ(x.functionName, x.code == 0x8E ? "f" : "g");
            // Body: push, not, if, push, setVariable, then the nested function (with its own body) and pop.
            ASSERT_EQ(x.body.size(), 7u);
            EXPECT_EQ(x.body[2].branchTarget, static_cast<long>(x.body[5].offset)); // "out"
            ASSERT_EQ(x.body[5].body.size(), 2u);
        }
    }
    EXPECT_EQ(functions, 2);
}

TEST(Assembler, RefusesBadPrograms) {
    // An unknown label is reported by Assemble, since it could still be defined after the jump,
    // whereas a repeated one is refused by Label itself.
    EXPECT_THROW(swf::Actions().Jump("nowhere").Assemble(), std::invalid_argument);
    EXPECT_THROW(swf::Actions().Label("a").Label("a"), std::invalid_argument);
    // The explicit length keeps the zero byte in the string. Strings in action code end at the
    // first zero, so this one could not be stored whole.
    EXPECT_THROW(swf::Actions().Push(std::string("a\0b", 3)), std::invalid_argument);
    // A register count of 2 allows registers 0 and 1, so 2 is out of range.
    EXPECT_THROW(swf::Actions().DefineFunction2("f", {{"p", 2}}, 2, 0, swf::Actions()), std::invalid_argument);
    swf::Actions far;
    far.Jump("end");
    // Each Stop takes one byte, so the jump would have to cover 40000 bytes, while a branch offset
    // is a signed 16-bit number that ends at 32767.
    for (int i = 0; i < 40000; ++i) {
        far.Stop();
    }
    far.Label("end");
    EXPECT_THROW(far.Assemble(), std::length_error);
}

TEST(Movie, HeaderTagsAndCompressionReadBack) {
    for (bool compressed : {false, true}) {
        SCOPED_TRACE(compressed ? "CWS" : "FWS");
        swf::Movie movie(8, 550, 400, 12.5);
        movie.FileAttributes(false);
        movie.BackgroundColor({1, 2, 3});
        // A short tag header holds lengths up to 62; 200 bytes force the long form with a separate
        // 32-bit length.
        movie.Tag(77, swf::Bytes(200, 0xAB)); // long tag header
        movie.ShowFrame();
        movie.ShowFrame();
        const auto swf = reader::ParseSwf(movie.Finish(compressed));
        EXPECT_EQ(swf.compressed, compressed);
        EXPECT_EQ(swf.version, 8);
        // The frame is stored in twips, 20 to the pixel: 550 becomes 11000 and 400 becomes 8000.
        // The rate 12.5 has an exact 8.8 fixed-point form, so it is compared without a tolerance.
        EXPECT_EQ(swf.frame.xMax, 11000);
        EXPECT_EQ(swf.frame.yMax, 8000);
        EXPECT_DOUBLE_EQ(swf.frameRate, 12.5);
        EXPECT_EQ(swf.frameCount, 2);
        // Attributes, background, tag 77, two ShowFrame tags and the End tag, code 0, which Finish
        // adds.
        ASSERT_EQ(swf.tags.size(), 6u);
        EXPECT_EQ(swf.tags[1].body, (reader::Bytes{1, 2, 3}));
        EXPECT_EQ(swf.tags[2].code, 77);
        EXPECT_EQ(swf.tags[2].body.size(), 200u);
        EXPECT_EQ(swf.tags[5].code, 0);
    }
    // Compressed files begin with SWF version 6, so version 5 is refused.
    EXPECT_THROW(swf::Movie(5, 10, 10, 1).Finish(true), std::invalid_argument);
}

// Pictures whose sides are not multiples of the block size have short blocks at the top and the right.
TEST(ScreenVideo, KeyFramesDecodeToThePicture) {
    struct Case {
        int w, h, block;
    };
    // The sizes cover an exact grid, a partial one (100 by 50 in blocks of 32 leaves 4 columns and
    // 18 rows), a picture smaller than one block, and leftovers of a single pixel.
    for (const auto& c : {Case{64, 48, 16}, Case{100, 50, 32}, Case{33, 70, 256}, Case{17, 17, 16}}) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + "/" + std::to_string(c.block));
        swf::Picture p(c.w, c.h);
        for (int y = 0; y < c.h; ++y) {
            for (int x = 0; x < c.w; ++x) {
                // Colours depend on both coordinates, so swapped or flipped blocks show up. The
                // cast wraps the red value: x = 37 gives 259, stored as 3.
                p.Fill(x, y, 1, 1,
                       {static_cast<std::uint8_t>(x * 7), static_cast<std::uint8_t>(y * 3),
                        static_cast<std::uint8_t>(x ^ y)});
            }
        }
        // The encoder's result lacks this leading byte, which the reader expects: frame type 1 in
        // the high half and codec 3 in the low half.
        swf::Bytes tag{0x13}; // key frame, Screen Video
        const auto frame = swf::EncodeScreenVideoKeyFrame(p, c.block);
        tag.insert(tag.end(), frame.begin(), frame.end());
        reader::VideoFrame f;
        ASSERT_NO_THROW(f = reader::DecodeScreenVideo(tag));
        EXPECT_EQ(f.width, c.w);
        EXPECT_EQ(f.height, c.h);
        EXPECT_EQ(f.blockWidth, c.block);
        EXPECT_EQ(f.rgb, p.rgb);
    }
    // Block sides must be multiples of 16, which 24 is not, and picture sides are stored in 12
    // bits, so 4096 is one too many.
    EXPECT_THROW(swf::EncodeScreenVideoKeyFrame(swf::Picture(8, 8), 24), std::invalid_argument);
    EXPECT_THROW(swf::EncodeScreenVideoKeyFrame(swf::Picture(4096, 8), 16), std::invalid_argument);
}

TEST(Flv, TimestampsAndMetadataFollowTheFrames) {
    swf::FlvWriter w(32, 16, 4);
    for (int i = 0; i < 6; ++i) {
        swf::Picture p(32, 16);
        p.Fill(i * 5, 0, 5, 16, {255, 0, 0});
        w.AddKeyFrame(p, 16);
    }
    // A picture of the wrong size must leave no trace: the counts below still come to six frames.
    EXPECT_THROW(w.AddKeyFrame(swf::Picture(16, 16), 16), std::invalid_argument);
    const auto file = w.Finish();
    const auto flv = reader::ParseFlv(file);
    // One metadata tag plus six frames. The check also guards the indexing up to tags[6].
    ASSERT_EQ(flv.tags.size(), 7u);
    const auto [name, meta] = reader::ParseMetaData(flv.tags[0].body);
    EXPECT_EQ(name, "onMetaData");
    // Six frames at 4 per second last 1.5 seconds, and frame i starts at (i - 1) * 250 ms, so the
    // last one starts at 1250.
    EXPECT_EQ(meta.at("duration"), 1.5);
    EXPECT_EQ(meta.at("framerate"), 4);
    EXPECT_EQ(meta.at("width"), 32);
    EXPECT_EQ(meta.at("height"), 16);
    // The stored size covers the whole finished file, including the metadata tag that holds it.
    EXPECT_EQ(meta.at("filesize"), static_cast<double>(file.size()));
    for (int i = 1; i <= 6; ++i) {
        EXPECT_EQ(flv.tags[i].timestamp, static_cast<std::uint32_t>((i - 1) * 250));
    }
}

} // namespace
