// The compiled help and the drawn pictures, checked as the programs that use them will read them.
#include <gtest/gtest.h>
#include <zlib.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <set>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

Bytes Read(const fs::path& path) {
    std::ifstream f(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), {});
}

std::string Text(const fs::path& path) {
    const auto b = Read(path);
    return std::string(b.begin(), b.end());
}

std::string Shell(const std::string& command) {
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen((command + " 2>&1").c_str(), "r"), pclose);
    std::string out;
    char buf[4096];
    for (std::size_t n; (n = fread(buf, 1, sizeof buf, pipe.get())) > 0;) {
        out.append(buf, n);
    }
    return out;
}

std::uint32_t LE(const Bytes& b, std::size_t at, int n) {
    std::uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i) {
        v = v << 8 | b.at(at + i);
    }
    return v;
}

// ---- help ----

const fs::path HelpSource = TESSARY_HELP_SOURCE;
const fs::path Chm = fs::path(TESSARY_DATA_OUT) / "Tessary.chm";

// The topic files named in the help project.
std::vector<std::string> ProjectFiles() {
    std::istringstream hhp(Text(HelpSource / "Tessary.hhp"));
    std::vector<std::string> files;
    bool inFiles = false;
    for (std::string line; std::getline(hhp, line);) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (!line.empty() && line[0] == '[') {
            inFiles = line == "[FILES]";
        } else if (inFiles && !line.empty()) {
            files.push_back(line);
        }
    }
    return files;
}

TEST(Help, EveryTopicIsInTheCompiledFileUnchanged) {
    const std::string listing = Shell(std::string("'") + TESSARY_CHMLS + "' -n list '" + Chm.string() + "'");
    const auto files = ProjectFiles();
    ASSERT_FALSE(files.empty());
    const fs::path extracted = fs::temp_directory_path() / ("tessary-help-" + std::to_string(::getpid()));
    for (const auto& f : files) {
        SCOPED_TRACE(f);
        EXPECT_NE(listing.find("/" + f), std::string::npos) << listing;
        Shell(std::string("'") + TESSARY_CHMLS + "' extract '" + Chm.string() + "' '/" + f + "' '" +
              extracted.string() + "'");
        EXPECT_EQ(Read(extracted), Read(HelpSource / f));
        fs::remove(extracted);
    }
    for (const char* f : {"/Tessary.hhc", "/Tessary.hhk"}) {
        EXPECT_NE(listing.find(f), std::string::npos) << f;
    }
}

// Links between topics, and the entries of the contents and index, name topics that are in the help.
TEST(Help, LinksContentsAndIndexNameExistingTopics) {
    const auto files = ProjectFiles();
    const std::set<std::string> topics(files.begin(), files.end());
    const std::regex href(R"re((?:href|value)="([^"#:]+\.(?:html|css))(?:#[^"]*)?")re", std::regex::icase);
    std::set<std::string> reached;
    for (const auto& source : {std::string("Tessary.hhc"), std::string("Tessary.hhk")}) {
        const std::string text = Text(HelpSource / source);
        for (std::sregex_iterator m(text.begin(), text.end(), href), end; m != end; ++m) {
            EXPECT_TRUE(topics.contains((*m)[1])) << source << " names " << (*m)[1];
            reached.insert((*m)[1]);
        }
    }
    for (const auto& page : files) {
        if (!page.ends_with(".html")) {
            continue;
        }
        EXPECT_TRUE(reached.contains(page)) << page << " is in neither the contents nor the index";
        const std::string text = Text(HelpSource / page);
        EXPECT_NE(text.find("<title>"), std::string::npos) << page;
        for (std::sregex_iterator m(text.begin(), text.end(), href), end; m != end; ++m) {
            EXPECT_TRUE(topics.contains((*m)[1])) << page << " links to " << (*m)[1];
        }
    }
}

// ---- pictures ----

const fs::path PicturesFolder = TESSARY_PICTURES;

// The small and large icons at 100, 150 and 200 %. 16 and 32 (what Windows XP asks for) are bitmaps, which every
// Windows reads in an icon; the others PNG, which Windows reads there since Vista.
TEST(Pictures, IconsHoldEverySizeTheScreenAsksFor) {
    for (const char* name : {"Tessary.ico", "installer.ico"}) {
        SCOPED_TRACE(name);
        const Bytes ico = Read(PicturesFolder / name);
        ASSERT_GE(ico.size(), 6u);
        EXPECT_EQ(LE(ico, 0, 2), 0u);
        EXPECT_EQ(LE(ico, 2, 2), 1u) << "not an icon";
        const int count = static_cast<int>(LE(ico, 4, 2));
        ASSERT_EQ(count, 5);
        std::set<int> sizes;
        for (int i = 0; i < count; ++i) {
            SCOPED_TRACE(i);
            const std::size_t entry = 6 + 16 * i;
            const int w = ico.at(entry), h = ico.at(entry + 1);
            const std::uint32_t size = LE(ico, entry + 8, 4), offset = LE(ico, entry + 12, 4);
            EXPECT_EQ(w, h);
            EXPECT_EQ(LE(ico, entry + 6, 2), 32u) << "bits per pixel in the directory";
            sizes.insert(w);
            ASSERT_LE(static_cast<std::size_t>(offset) + size, ico.size());
            if (w != 16 && w != 32) {
                const Bytes png(ico.begin() + offset, ico.begin() + offset + size);
                ASSERT_GT(png.size(), 26u);
                EXPECT_EQ(Bytes(png.begin(), png.begin() + 8), (Bytes{0x89, 'P', 'N', 'G', 13, 10, 26, 10}));
                const auto be = [&](std::size_t at) {
                    return std::uint32_t(png[at]) << 24 | png[at + 1] << 16 | png[at + 2] << 8 | png[at + 3];
                };
                EXPECT_EQ(be(16), static_cast<std::uint32_t>(w));
                EXPECT_EQ(be(20), static_cast<std::uint32_t>(h));
                EXPECT_EQ(png[24], 8) << "8 bits a channel";
                EXPECT_EQ(png[25], 6) << "RGB with alpha";
                continue;
            }
            // A BITMAPINFOHEADER, not a PNG: older Windows reads only bitmaps in icons.
            ASSERT_EQ(LE(ico, offset, 4), 40u) << "entry " << i << " is not a bitmap";
            EXPECT_EQ(static_cast<int>(LE(ico, offset + 4, 4)), w);
            EXPECT_EQ(static_cast<int>(LE(ico, offset + 8, 4)), 2 * h) << "colour and mask heights";
            EXPECT_EQ(LE(ico, offset + 14, 2), 32u) << "bits per pixel";
            // Bottom-up BGRA rows: the corner is see-through, the middle solid.
            const std::size_t pixels = offset + 40;
            auto alpha = [&](int x, int y) {
                return ico.at(pixels + (static_cast<std::size_t>(h - 1 - y) * w + x) * 4 + 3);
            };
            EXPECT_EQ(alpha(0, 0), 0) << "top-left corner should be transparent";
            EXPECT_EQ(alpha(w / 2, h / 2), 255) << "middle should be opaque";
        }
        EXPECT_EQ(sizes, (std::set<int>{16, 24, 32, 48, 64}));
        // ImageMagick reads every image, at its size.
        const std::string id =
            Shell(std::string("'") + TESSARY_IDENTIFY + "' -format '%w ' '" + (PicturesFolder / name).string() + "'");
        EXPECT_EQ(id, "16 24 32 48 64 ");
    }
}

struct BitmapCase {
    const char* file;
    int width, height, bits;
};

TEST(Pictures, BitmapsAreUncompressedOfTheirSize) {
    for (const auto& c : {BitmapCase{"side.bmp", 160, 300, 8}, BitmapCase{"about.bmp", 64, 64, 24}}) {
        SCOPED_TRACE(c.file);
        const Bytes bmp = Read(PicturesFolder / c.file);
        ASSERT_GE(bmp.size(), 54u);
        EXPECT_EQ(bmp[0], 'B');
        EXPECT_EQ(bmp[1], 'M');
        EXPECT_EQ(LE(bmp, 2, 4), bmp.size());
        EXPECT_EQ(LE(bmp, 14, 4), 40u) << "plain BITMAPINFOHEADER";
        EXPECT_EQ(static_cast<int>(LE(bmp, 18, 4)), c.width);
        EXPECT_EQ(static_cast<int>(LE(bmp, 22, 4)), c.height) << "bottom-up rows";
        EXPECT_EQ(static_cast<int>(LE(bmp, 28, 2)), c.bits);
        EXPECT_EQ(LE(bmp, 30, 4), 0u) << "BI_RGB";
        // A palette lies right after the header, where a BITMAPINFO has it.
        const std::uint32_t colours = c.bits > 8 ? 0 : LE(bmp, 46, 4) ? LE(bmp, 46, 4) : 1u << c.bits;
        EXPECT_EQ(LE(bmp, 10, 4), 54 + 4 * colours) << "pixels after the palette";
        const std::size_t stride = (c.width * c.bits / 8 + 3) / 4 * 4;
        EXPECT_EQ(bmp.size(), LE(bmp, 10, 4) + stride * c.height);

        // ImageMagick reads the same size.
        const std::string id = Shell(std::string("'") + TESSARY_IDENTIFY + "' -format '%wx%h' '" +
                                     (PicturesFolder / c.file).string() + "'");
        EXPECT_EQ(id, std::to_string(c.width) + "x" + std::to_string(c.height));
    }
}

// The installer embeds the side picture compressed: its size, then one zlib stream that gives back side.bmp exactly.
TEST(Pictures, CompressedSidePictureIsTheBitmap) {
    const Bytes bmp = Read(PicturesFolder / "side.bmp");
    const Bytes packed = Read(PicturesFolder / "side.zbmp");
    ASSERT_GT(packed.size(), 6u);
    EXPECT_LT(packed.size(), bmp.size() / 4) << "stored small";
    ASSERT_EQ(LE(packed, 0, 4), bmp.size());
    Bytes out(bmp.size() + 1);
    uLongf length = out.size();
    ASSERT_EQ(uncompress(out.data(), &length, packed.data() + 4, packed.size() - 4), Z_OK);
    out.resize(length);
    EXPECT_EQ(out, bmp);
}

// The About picture is drawn transparent by its key colour, so its corner must be the key and its edges hard:
// a pixel next to the key must not be a blend of the key and the picture.
TEST(Pictures, AboutPictureHasAKeyColourAndHardEdges) {
    const Bytes bmp = Read(PicturesFolder / "about.bmp");
    ASSERT_EQ(bmp.size(), 54u + 64 * 64 * 3);
    auto px = [&](int x, int y) {
        const std::size_t at = 54 + (static_cast<std::size_t>(63 - y) * 64 + x) * 3;
        return std::array<int, 3>{bmp[at + 2], bmp[at + 1], bmp[at]}; // RGB
    };
    const std::array<int, 3> key{255, 0, 255};
    EXPECT_EQ(px(0, 0), key);
    EXPECT_EQ(px(0, 63), key);
    EXPECT_NE(px(32, 32), key);
    int keyed = 0;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const auto p = px(x, y);
            if (p == key) {
                ++keyed;
                continue;
            }
            const bool magentaTinted = p[0] > 0x90 && p[2] > 0x90 && p[1] < 0x50;
            EXPECT_FALSE(magentaTinted) << "key colour blended in at " << x << "," << y;
        }
    }
    EXPECT_GT(keyed, 64);          // a border of key colour around the emblem
    EXPECT_LT(keyed, 64 * 64 / 2); // and the emblem itself
}

} // namespace
