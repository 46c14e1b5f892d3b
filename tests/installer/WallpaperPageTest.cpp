/*
 * Pins the HTML that BuildWallpaperPage makes from a project, for a Flash movie and for a video.
 * Two tests compare a whole page, and a table then applies one small change at a time to the same
 * project and checks the number of lines and a few of them by index. Indexes start at 0 and run
 * through a shared head of 21 lines, so the part that differs between the two kinds begins at
 * index 21. The last tests cover the colour and text replacement helpers of the installer form.
 */
#include "installer/WallpaperPage.h"
#include "core/MovieKind.h"
#include "core/ProjectUnit.h"
#include "installer/InstallerFormUnit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tessary;

namespace {

// The host comes from the constant FlashCabinetHost; the rest of the line is pinned as written.
// This has to stay above PageCases: objects at namespace scope in one file are initialised from
// top to bottom, and the table copies this string.
const std::string Codebase = std::string("<object classid=\"clsid:D27CDB6E-AE6D-11cf-96B8-444553540000\" codebase=\"") +
                             FlashCabinetHost +
                             "/pub/shockwave/cabs/flash/swflash.cab#version=6,0,29,0\" width=\"100%\" height=\"100%\">";

// The head of a page titled Sea on black, with the overlay's background drawn in black.
const std::vector<std::string> Head = {
    "<HTML><TITLE>Sea</TITLE>",
    "<HEAD>",
    "<style type=\"text/css\">",
    "<!--",
    ".Layer {",
    "position: absolute;",
    "visibility: visible;",
    "z-index: 1;",
    "right: 10px;",
    "bottom: 10px;",
    "padding: 5px;",
    "background-color: #000000;",
    "overflow: visible;",
    "font-family: \"Geneva\", \"Arial\", \"Helvetica\", \"sans-serif\";",
    "font-size: 10px;",
    "font-weight: bold;",
    "}",
    "-->",
    "</style>",
    "</HEAD>",
    "<body bgcolor=\"#000000\" leftmargin=\"0\" topmargin=\"0\" marginwidth=\"0\" marginheight=\"0\">",
};

// Joins the parts in the order given, so an expected page can be written as head, middle and end.
std::vector<std::string> Concat(std::vector<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (auto& p : parts) {
        all.insert(all.end(), p.begin(), p.end());
    }
    return all;
}

// Puts CR LF after each line including the last: the lines a and b become "a\r\nb\r\n".
std::string AsText(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& l : lines) {
        text += l + "\r\n";
    }
    return text;
}

// The path is never used, as the tests neither load nor save the project. The colours stay at
// their defaults, which the Head above expects to be black.
TProject Project() {
    TProject p("unused");
    p.FileTitle = "Sea";
    return p;
}

} // namespace

TEST(WallpaperPage, MoviePageIsTheObjectFormLineForLine) {
    TProject p = Project();
    // Set here because the loop line depends on it; the table has the case with Loop off.
    p.Loop = true;
    const auto expected = Concat({Head,
                                  {Codebase, "<param name=\"movie\" value=\"Wallpaper.swf\">",
                                   "<param name=\"quality\" value=\"high\">", "<param name=\"menu\" value=\"false\">",
                                   "<param name=\"wmode\" value=\"opaque\">", "<param name=\"loop\" value=\"true\">",
                                   "<embed src=\"Wallpaper.swf\" type=\"application/x-shockwave-flash\" width=\"100%\" "
                                   "height=\"100%\"></embed></object>"},
                                  {"</body>", "</HTML>"}});
    const TStringList page = BuildWallpaperPage(p, MovieKindOf("x.swf"));
    EXPECT_EQ(page.Lines, expected);
    // 21 lines of head, 7 for the object and 2 that close the page.
    EXPECT_EQ(page.Count(), 30);
    // The file form: CR LF after every line, the last one included, nothing else.
    EXPECT_EQ(page.Text(), AsText(expected));
}

TEST(WallpaperPage, VideoPageIsTheScriptFormLineForLine) {
    TProject p = Project();
    p.Loop = true;
    p.TransparentBackground = true; // the player block stays opaque
    const auto expected =
        Concat({Head,
                {"<div id=\"container\"></div>", "<script type=\"text/javascript\" src=\"swfobject.js\"></script>",
                 "<script type=\"text/javascript\">",
                 "  var s1 = new SWFObject(\"FLVPlayer.swf\",\"ply\",\"100%\",\"100%\",\"9\",\"#5086D8\");",
                 "  s1.addParam(\"allowfullscreen\",\"true\");", "  s1.addParam(\"allowscriptaccess\",\"always\");",
                 "  s1.addParam(\"wmode\", \"opaque\");", "  s1.addParam(\"menu\", \"false\");",
                 "  s1.addParam(\"flashvars\",\"file=Wallpaper.flv&autostart=true&controlbar=none&repeat=always\");",
                 "  s1.write(\"container\");", "</script>"},
                {"</body>", "</HTML>"}});
    // MovieKindOf is given a bare file name and the extension picks the kind, so no such file has
    // to exist.
    const TStringList page = BuildWallpaperPage(p, MovieKindOf("x.flv"));
    EXPECT_EQ(page.Lines, expected);
    // 21 lines of head, 11 for the player and its script, and 2 that close the page.
    EXPECT_EQ(page.Count(), 34);
}

// Each case changes the sample project a little and names the lines that must come out, by their index.
struct PageCase {
    const char* Name;
    // Applied to a fresh project for each row, so rows cannot influence each other.
    void (*Change)(TProject&);
    bool Video;
    // The length of the whole page, which catches a line added or lost at a place that Expect does
    // not name.
    int Lines;
    // Pairs of an index counted from 0 and the text expected there.
    std::vector<std::pair<int, std::string>> Expect;
};

// When the overlay's background is transparent, its colour line at index 11 is left out, so what
// follows moves up by one and the object opens at 20 instead of 21. Text adds one line just before
// the closing body tag: index 28 on a movie page, 32 on a video page.
const PageCase PageCases[] = {
    {"MovieLoopOffOpaque",
     [](TProject& p) { p.Loop = false; },
     false,
     30,
     {{25, "<param name=\"wmode\" value=\"opaque\">"}, {26, "<param name=\"loop\" value=\"false\">"}}},
    {"MovieTransparent",
     [](TProject& p) { p.TransparentBackground = true; },
     false,
     30,
     {{25, "<param name=\"wmode\" value=\"transparent\">"}}},
    {"OverlayBackgroundTransparent",
     [](TProject& p) { p.TextBGTransparent = true; },
     false,
     29,
     {{10, "padding: 5px;"}, {11, "overflow: visible;"}, {20, Codebase}}},
    {"VideoLoopOff",
     [](TProject& p) { p.Loop = false; },
     true,
     34,
     {{29, "  s1.addParam(\"flashvars\",\"file=Wallpaper.flv&autostart=true&controlbar=none\");"}}},
    {"VideoOverlayBackgroundTransparent",
     [](TProject& p) { p.TextBGTransparent = true; },
     true,
     33,
     {{20, "<div id=\"container\"></div>"}}},
    {"OverlayTwoLines",
     [](TProject& p) {
         // A <br> follows each text line, the last one too, so Hello and World become
         // "Hello<br>World<br>". The new line at index 28 pushes the closing body tag to 29.
         p.ShowText = true;
         p.URL = "http://example.org/";
         p.TextColor = 0x00FFFFFF;
         p.Text.Add("Hello");
         p.Text.Add("World");
     },
     false,
     31,
     {{28, "<div class=\"Layer\"><a href=\"http://example.org/\" target=\"_blank\"><font color=\"#FFFFFF\">"
           "Hello<br>World<br></font></a></div>"},
      {29, "</body>"}}},
    {"OverlayEmptyText",
     [](TProject& p) {
         // The flag alone brings the overlay line: with no text added, the link and font tags are
         // still written around nothing.
         p.ShowText = true;
         p.URL = "u";
     },
     true,
     35,
     {{32, "<div class=\"Layer\"><a href=\"u\" target=\"_blank\"><font color=\"#000000\"></font></a></div>"}}},
    {"OverlayEmptyUrlAndEmptyLine",
     [](TProject& p) {
         p.ShowText = true;
         p.Text.Add("");
         p.Text.Add("x");
     },
     false,
     31,
     {{28, "<div class=\"Layer\"><a href=\"\" target=\"_blank\"><font color=\"#000000\"><br>x<br></font></a></div>"}}},
    {"HtmlCharactersGoInUnchanged",
     [](TProject& p) {
         p.FileTitle = "Tom & Jerry <3 \"quoted\"";
         p.ShowText = true;
         p.URL = "http://a.example/?x=1&y=<2>";
         p.Text.Add("<b>bold</b> & more");
     },
     false,
     31,
     {{0, "<HTML><TITLE>Tom & Jerry <3 \"quoted\"</TITLE>"},
      {28, "<div class=\"Layer\"><a href=\"http://a.example/?x=1&y=<2>\" target=\"_blank\"><font color=\"#000000\">"
           "<b>bold</b> & more<br></font></a></div>"}}},
    {"WhiteBackground",
     [](TProject& p) { p.BackgroundColor = 0x00FFFFFF; },
     false,
     30,
     {{20, "<body bgcolor=\"#FFFFFF\" leftmargin=\"0\" topmargin=\"0\" marginwidth=\"0\" marginheight=\"0\">"}}},
    {"RedBackgroundBlueOverlay",
     [](TProject& p) {
         // Red sits in the lowest byte of the stored number, so 0x000000FF is written as #FF0000
         // and the blue 0x00FF0000 on the next line as #0000FF. Two different colours also show
         // that page and overlay are not mixed up.
         p.BackgroundColor = 0x000000FF;
         p.TextBGColor = 0x00FF0000;
     },
     false,
     30,
     {{11, "background-color: #0000FF;"},
      {20, "<body bgcolor=\"#FF0000\" leftmargin=\"0\" topmargin=\"0\" marginwidth=\"0\" marginheight=\"0\">"}}},
    {"MixedColourBytesInRedGreenBlueOrder",
     [](TProject& p) { p.BackgroundColor = 0x00563412; },
     false,
     30,
     {{20, "<body bgcolor=\"#123456\" leftmargin=\"0\" topmargin=\"0\" marginwidth=\"0\" marginheight=\"0\">"}}},
    {"SystemColourTakenAsItsLowBytes",
     [](TProject& p) { p.BackgroundColor = 0xFF00000F; },
     true,
     34,
     {{20, "<body bgcolor=\"#0F0000\" leftmargin=\"0\" topmargin=\"0\" marginwidth=\"0\" marginheight=\"0\">"}}},
};

class WallpaperPageCases : public ::testing::TestWithParam<PageCase> {};

TEST_P(WallpaperPageCases, Lines) {
    const PageCase& c = GetParam();
    TProject p = Project();
    c.Change(p);
    const TStringList page = BuildWallpaperPage(p, MovieKindOf(c.Video ? "x.flv" : "x.swf"));
    // Stops on a wrong count, since the indexes below could then lie outside the page.
    ASSERT_EQ(page.Count(), c.Lines);
    for (const auto& [index, line] : c.Expect) {
        EXPECT_EQ(page[static_cast<std::size_t>(index)], line) << "line " << index;
    }
    // The closing lines are found from the end, so one check serves pages of different lengths.
    EXPECT_EQ(page[page.Lines.size() - 2], "</body>");
    EXPECT_EQ(page[page.Lines.size() - 1], "</HTML>");
}

INSTANTIATE_TEST_SUITE_P(Projects, WallpaperPageCases, ::testing::ValuesIn(PageCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(WallpaperPage, ColorToHtmlHexIsRedGreenBlueIgnoringTheHighByte) {
    // The bytes are read from the lowest up: 12 is red, 34 is green and 56 is blue, which gives
    // 123456.
    EXPECT_EQ(TInstallerForm::ColorToHtmlHex(0x00563412), "123456");
    EXPECT_EQ(TInstallerForm::ColorToHtmlHex(0x00000000), "000000");
    EXPECT_EQ(TInstallerForm::ColorToHtmlHex(0x00FFFFFF), "FFFFFF");
    // Each byte keeps its leading zero and the letters are capitals, so the result is six digits
    // long.
    EXPECT_EQ(TInstallerForm::ColorToHtmlHex(0x000A0B0C), "0C0B0A");
    // The highest byte is dropped; the remaining 05 is red, so the text is 050000.
    EXPECT_EQ(TInstallerForm::ColorToHtmlHex(0xFF000005), "050000");
    EXPECT_EQ(TInstallerForm::ColorToHtmlHex(0x1FFFFFFF), "FFFFFF");
}

TEST(WallpaperPage, ReplaceAllScansLeftToRightWithoutRescanning) {
    EXPECT_EQ(TInstallerForm::ReplaceAll("a\r\nb\r\n", "\r\n", "<br>"), "a<br>b<br>");
    // The match at position 0 uses up two letters and the search goes on at the third, which is
    // alone: "ba", not "ab".
    EXPECT_EQ(TInstallerForm::ReplaceAll("aaa", "aa", "b"), "ba");
    // The inserted text is not searched again; otherwise each replacement would offer new matches
    // and the loop would not end.
    EXPECT_EQ(TInstallerForm::ReplaceAll("aa", "a", "aa"), "aaaa");
    // Only a CR directly followed by LF counts. The first CR and the last LF have no partner and
    // stay.
    EXPECT_EQ(TInstallerForm::ReplaceAll("\r\r\n\n", "\r\n", "<br>"), "\r<br>\n");
    EXPECT_EQ(TInstallerForm::ReplaceAll("", "x", "y"), "");
    EXPECT_EQ(TInstallerForm::ReplaceAll("abc", "", "y"), "abc");
}
