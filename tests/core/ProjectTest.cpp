/*
 * Saves TProject objects to a package file and loads them back, checking the stored text, the
 * restored fields and the errors. WritePackage and Inflate go around TProject: one builds a
 * package from chosen entry texts, the other reads one entry back as text, so saving and loading
 * can be checked apart from each other. Entry 0 holds the settings, entry 1 the License lines and
 * entry 2 the Text lines. Each test gets a fresh directory, and several list it at the end to show
 * that the work file is gone and only the project file remains.
 */
#include "core/CompileUnit.h"
#include "core/DecompileUnit.h"
#include "core/Exceptions.h"
#include "core/ProjectUnit.h"

#include "support/TempDir.h"

#include "support/Message.h"

#include <gtest/gtest.h>

using namespace tessary;
using tessary::test::TempDir;

using tessary::test::Message;

namespace {
std::string Inflate(const std::string& path, std::int32_t index) {
    TDecompileStream reader;
    TFileStream file(path, TFileStream::Mode::OpenReadShared);
    Check(file.Status());
    Check(reader.Decompile(file));
    return Check(reader.GetStream(index, true))->AsString();
}

// A project file made from raw entry texts, to load settings that the writer would never produce.
void WritePackage(const std::string& path, const std::vector<std::string>& entries) {
    TCompileStream writer;
    // The order of the texts decides their index in the package, and a shorter list makes a
    // package with fewer entries.
    for (const auto& e : entries) {
        TMemoryStream s(std::vector<std::uint8_t>(e.begin(), e.end()));
        writer.AddStream(s, true);
    }
    const auto& bytes = writer.Compile().Bytes();
    Check(WriteWholeFile(path, bytes.data(), bytes.size()));
}

// The extra text comes last, while [Settings] is still open, so bare keys in it belong to that
// section. It may also open any section again, and because the last value wins it overrides the
// ones above: "[MetaData]\r\nVersion=12x\r\n" replaces Version=3. An empty bg leaves
// BackgroundColor without a value.
std::string Settings(const std::string& bg, const std::string& extra = "") {
    return "[MetaData]\r\nVersion=3\r\nGUID=\r\n\r\n[FlashFiles]\r\nCount=0\r\n\r\n[Settings]\r\nFileTitle=T\r\n"
           "BackgroundColor=" +
           bg + "\r\nTextColor=clBlack\r\nTextBGColor=clBlack\r\n" + extra;
}

// Compares the stored fields and leaves out IniFileName, which belongs to the object and may
// differ between two equal projects. A new stored field has to be added here too, or the round
// trip tests will not notice when it is lost.
bool SameProject(const TProject& a, const TProject& b) {
    return a.Version == b.Version && a.GUID == b.GUID && a.FlashFiles == b.FlashFiles && a.FileTitle == b.FileTitle &&
           a.BackgroundColor == b.BackgroundColor && a.TransparentBackground == b.TransparentBackground &&
           a.ShowLicense == b.ShowLicense && a.ShowText == b.ShowText && a.License == b.License && a.Text == b.Text &&
           a.URL == b.URL && a.TextColor == b.TextColor && a.TextBGColor == b.TextBGColor &&
           a.TextBGTransparent == b.TextBGTransparent && a.OutputFile == b.OutputFile && a.Loop == b.Loop;
}
} // namespace

class ProjectFile : public ::testing::Test {
protected:
    // Must stay the first member: the two paths below are built from it, and members are
    // initialised in the order of their declaration.
    TempDir dir;
    // Given to the TProject constructor, which keeps it as IniFileName. It lies inside the test
    // directory so that a work file left behind shows up in dir.List().
    std::string work = dir / "{WORK}";
    std::string file = dir / "p.qvtx";
};

TEST_F(ProjectFile, NewProjectSavedWritesTheDefaultSettingsText) {
    TProject p(work);
    p.SaveToFile(file);
    // Compares the whole text, which fixes the order of sections and keys, the CR LF breaks and
    // the empty line that ends each section, the last one included.
    EXPECT_EQ(Inflate(file, 0), "[MetaData]\r\nVersion=3\r\nGUID=\r\n\r\n"
                                "[FlashFiles]\r\nCount=0\r\n\r\n"
                                "[Settings]\r\nFileTitle=\r\nBackgroundColor=clBlack\r\nTransparentBackground=0\r\n"
                                "ShowLicense=0\r\nShowText=0\r\nURL=\r\nTextColor=clBlack\r\nTextBGColor=clBlack\r\n"
                                "TextBGTransparent=0\r\nOutputFile=\r\nLoop=0\r\n\r\n");
    // Empty lists are still stored as entries of their own, with no text in them.
    EXPECT_EQ(Inflate(file, 1), "");
    EXPECT_EQ(Inflate(file, 2), "");

    TProject q(work);
    // The target starts with other values, so the comparison passes only if loading overwrites
    // them and replaces the License lines instead of adding to them.
    q.Version = 99;
    q.FileTitle = "old";
    q.License.Add("old");
    Check(q.LoadFromFile(file));
    EXPECT_TRUE(SameProject(p, q));
    EXPECT_EQ(dir.List(), std::vector<std::string>{"p.qvtx"}); // no work file left
}

TEST_F(ProjectFile, EveryFieldSurvivesSaveAndLoad) {
    TProject p(work);
    p.GUID = "{12345678-9ABC-DEF0-1234-56789ABCDEF0}";
    p.FlashFiles.Add("C:\\Movies\\sea.swf");
    // The equals sign inside the value shows that a line is split at its first one only.
    p.FileTitle = "Sea = calm";
    p.BackgroundColor = 0x0000A5FF; // orange, no name
    p.TransparentBackground = true;
    p.ShowLicense = true;
    p.ShowText = true;
    // The empty line in the middle must survive, so it may not be taken for the end of the list.
    p.License = TStringList({"Terms", "", "More"});
    p.Text = TStringList({"Visit us"});
    p.URL = "http://www.example.com/?a=b";
    p.TextColor = 0xFF000019; // system colour without a name
    p.TextBGColor = clWhite;
    p.TextBGTransparent = true;
    p.OutputFile = "C:\\Out\\sea.exe";
    p.Loop = true;
    p.SaveToFile(file);

    const std::string settings = Inflate(file, 0);
    // Paths are numbered from 0, so Count=1 goes with the single key Flash0.
    EXPECT_NE(settings.find("[FlashFiles]\r\nCount=1\r\nFlash0=C:\\Movies\\sea.swf\r\n\r\n"), std::string::npos);
    EXPECT_NE(settings.find("BackgroundColor=$0000A5FF\r\n"), std::string::npos);
    EXPECT_NE(settings.find("TextColor=$FF000019\r\n"), std::string::npos);
    EXPECT_NE(settings.find("TextBGColor=clWhite\r\n"), std::string::npos);
    EXPECT_TRUE(settings.ends_with("\r\nTextBGTransparent=1\r\nOutputFile=C:\\Out\\sea.exe\r\nLoop=1\r\n\r\n"));
    // Each line is followed by its own CR LF, so the empty second line appears as a CR LF with
    // nothing before it.
    EXPECT_EQ(Inflate(file, 1), "Terms\r\n\r\nMore\r\n");

    // A different work path shows that the file does not depend on the project that wrote it, and
    // line by line equality is checked without IniFileName, which loading must leave alone.
    TProject q(dir / "{OTHER}");
    Check(q.LoadFromFile(file));
    EXPECT_TRUE(SameProject(p, q));
    EXPECT_EQ(q.IniFileName, dir / "{OTHER}");
}

TEST_F(ProjectFile, TextValuesLoseOuterBlanksAndLinesSplitAtBreaks) {
    TProject p(work);
    p.FileTitle = "  Sea\t";
    p.URL = " x ";
    // The last line is empty and still comes back: "word\r\n\r\n" has two line ends and therefore
    // two lines.
    p.Text = TStringList({"word", ""});
    // A break inside a line cannot be told from a break between lines once it is stored, so these
    // two lines return as four.
    p.License = TStringList({"a\rb", "c\nd"});
    p.SaveToFile(file);
    EXPECT_EQ(Inflate(file, 2), "word\r\n\r\n");
    TProject q(work);
    Check(q.LoadFromFile(file));
    EXPECT_EQ(q.FileTitle, "Sea");
    EXPECT_EQ(q.URL, "x");
    EXPECT_EQ(q.Text, TStringList({"word", ""}));
    EXPECT_EQ(q.License, TStringList({"a", "b", "c", "d"}));
}

TEST_F(ProjectFile, SettingsReadingRules) {
    struct Case {
        const char* name;
        std::string settings;
        // Takes a const project; the generic lambdas in the table deduce their parameter from it,
        // so they can look at the fields but not change them.
        std::function<void(const TProject&)> check;
    };
    const Case cases[] = {
        {"colour name in any case", Settings("clwhite"), [](auto& p) { EXPECT_EQ(p.BackgroundColor, clWhite); }},
        {"colour name upper case", Settings("CLWHITE"), [](auto& p) { EXPECT_EQ(p.BackgroundColor, clWhite); }},
        {"colour as hex", Settings("$00FFFFFF"), [](auto& p) { EXPECT_EQ(p.BackgroundColor, clWhite); }},
        {"colour as decimal", Settings("16777215"), [](auto& p) { EXPECT_EQ(p.BackgroundColor, clWhite); }},
        {"colour as 0x hex", Settings("0xFF"), [](auto& p) { EXPECT_EQ(p.BackgroundColor, 0xFFu); }},
        {"system colour by name", Settings("clBtnFace"), [](auto& p) { EXPECT_EQ(p.BackgroundColor, 0xFF00000Fu); }},
        {"count 2 with one path", Settings("0", "[FlashFiles]\r\nCount=2\r\nFlash0=a.swf\r\n"),
         [](auto& p) {
             // Count decides the length of the list, and an index without a key gives an empty
             // path. With Count=2 and only Flash0 present the second path is "".
             EXPECT_EQ(p.FlashFiles, TStringList({"a.swf", ""}));
         }},
        {"negative count", Settings("0", "[FlashFiles]\r\nCount=-1\r\nFlash0=a.swf\r\n"),
         [](auto& p) { EXPECT_TRUE(p.FlashFiles.Empty()); }},
        {"keys and sections in any case, last wins", Settings("0", "[settings]\r\nfiletitle = Second \r\nLOOP=7\r\n"),
         [](auto& p) {
             // The settings already hold FileTitle=T, so this shows that a later line replaces it,
             // that blanks around the equals sign are dropped, and that a number other than 1,
             // here 7, counts as true.
             EXPECT_EQ(p.FileTitle, "Second");
             EXPECT_TRUE(p.Loop);
         }},
        {"title with equals sign", Settings("0", "[Settings]\r\nFileTitle=a=b\r\n"),
         [](auto& p) { EXPECT_EQ(p.FileTitle, "a=b"); }},
        {"comments, junk lines and foreign keys",
         Settings("0", "; note\r\njunk line\r\nColour=red\r\n[Extra]\r\nX=1\r\n"),
         [](auto& p) { EXPECT_EQ(p.FileTitle, "T"); }},
        {"bad integers give the default",
         Settings("0", "[MetaData]\r\nVersion=12x\r\n[Settings]\r\nShowText=yes\r\nLoop=$\r\n"),
         [](auto& p) {
             // The unreadable 12x is the last value for Version, so the result is the default 0
             // and not the 3 given earlier.
             EXPECT_EQ(p.Version, 0);
             EXPECT_FALSE(p.ShowText);
             EXPECT_FALSE(p.Loop);
         }},
        {"decimal outside 32 bits gives the default", Settings("0", "[MetaData]\r\nVersion=2147483648\r\n"),
         [](auto& p) { EXPECT_EQ(p.Version, 0); }},
        {"hex takes the 32 bits as they come", Settings("0", "[MetaData]\r\nVersion=$FFFFFFFF\r\n"),
         [](auto& p) { EXPECT_EQ(p.Version, -1); }},
        {"lone CR and lone LF line breaks", "[Settings]\rBackgroundColor=clRed\nTextColor=0\rTextBGColor=0\nLoop=1",
         [](auto& p) {
             // Red sits in the lowest byte of a colour, so clRed is 0xFF. This text has no
             // [MetaData] or [FlashFiles] section, and loading it still succeeds.
             EXPECT_EQ(p.BackgroundColor, 0xFFu);
             EXPECT_TRUE(p.Loop);
         }},
        {"zero byte ends the text", std::string(Settings("0")) + std::string(1, '\0') + "[Settings]\r\nLoop=1\r\n",
         [](auto& p) { EXPECT_FALSE(p.Loop); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WritePackage(file, {c.settings, "", ""});
        TProject p(work);
        // Leaves the test at the first case that fails to load, since checking a half-loaded
        // project would only add misleading failures.
        ASSERT_EQ(Message([&] { Check(p.LoadFromFile(file)); }), "(no error)");
        c.check(p);
    }
}

TEST_F(ProjectFile, LoadFailuresKeepEarlierFieldsAndLeaveNoWorkFile) {
    struct Case {
        const char* name;
        std::vector<std::string> entries;
        std::string message;
    };
    // The background colour has no default, unlike the other integers: an empty or unreadable one
    // stops the load. A package without entries behaves like an empty settings text and fails at
    // the same place. A path count far beyond what the text could hold, such as $00FF8000 or
    // 16744448, is refused, whereas a count of 2 with one path is accepted.
    const Case cases[] = {
        {"missing colour", {Settings("")}, "'' is not a valid integer value"},
        {"colour that is no colour", {Settings("orange")}, "'orange' is not a valid integer value"},
        {"no entries at all", {}, "'' is not a valid integer value"},
        {"count of 2^31-1", {Settings("0", "[FlashFiles]\r\nCount=2147483647\r\n")}, "Stream read error"},
        {"count larger than the text", {Settings("0", "[FlashFiles]\r\nCount=$00FF8000\r\n")}, "Stream read error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WritePackage(file, c.entries);
        TProject p(work);
        p.FileTitle = "before";
        p.Loop = true;
        EXPECT_EQ(Message([&] { Check(p.LoadFromFile(file)); }), c.message);
        // The list is taken after the failure, so the work file has to be removed on the error
        // path as well.
        EXPECT_EQ(dir.List(), std::vector<std::string>{"p.qvtx"});
    }
    // Fields in front of the failing colour hold what was read; those after it keep their old values.
    WritePackage(file, {Settings("nope")});
    TProject p(work);
    p.Loop = true;
    EXPECT_THROW(Check(p.LoadFromFile(file)), EConvertError);
    EXPECT_EQ(p.FileTitle, "T");
    EXPECT_TRUE(p.Loop);
}

TEST_F(ProjectFile, MissingTextEntriesLoadAsEmptyLists) {
    WritePackage(file, {Settings("0")});
    TProject p(work);
    // Gives the list a line, so that an empty result proves that the absent entry cleared it.
    p.License.Add("x");
    Check(p.LoadFromFile(file));
    EXPECT_TRUE(p.License.Empty());
    EXPECT_TRUE(p.Text.Empty());
}

TEST_F(ProjectFile, FileErrorsNameThePath) {
    TProject p(work);
    // rfind with start 0 finds the text only at the very beginning, so this tests the prefix and
    // leaves open the system's own reason that follows it.
    EXPECT_EQ(Message([&] {
                  Check(p.LoadFromFile(dir / "none.qvtx"));
              }).rfind("Cannot open file \"" + dir / "none.qvtx" + "\". ", 0),
              0u);
    // SaveToFile reports its failure by throwing, so it needs no Check around it, unlike
    // LoadFromFile.
    EXPECT_EQ(Message([&] {
                  p.SaveToFile(dir / "no/such/dir.qvtx");
              }).rfind("Cannot create file \"" + dir / "no/such/dir.qvtx" + "\". ", 0),
              0u);
    // Here the target can be written but the folder of the work file does not exist, and the
    // message must name the work path.
    TProject q(dir / "missing-dir/{WORK}");
    EXPECT_EQ(Message([&] { q.SaveToFile(file); }).rfind("Cannot create file \"" + dir / "missing-dir/{WORK}", 0), 0u);
    // Two bytes are too few for a package, so the file opens and the failure comes from reading
    // it.
    Check(WriteWholeFile(file, std::string("xy")));
    EXPECT_EQ(Message([&] { Check(p.LoadFromFile(file)); }), "Stream read error");
    EXPECT_EQ(dir.List(), std::vector<std::string>{"p.qvtx"});
}

// Saving writes the settings anew from the fields and does not carry over the loaded text, so a
// section the project does not know disappears while the License lines stay.
TEST_F(ProjectFile, ExtraKeysAreDroppedWhenSavedAgain) {
    WritePackage(file, {Settings("0", "[Other]\r\nKey=value\r\n"), "L\r\n", "T\r\n"});
    TProject p(work);
    Check(p.LoadFromFile(file));
    p.SaveToFile(file);
    EXPECT_EQ(Inflate(file, 0).find("Other"), std::string::npos);
    EXPECT_EQ(Inflate(file, 1), "L\r\n");
}

TEST_F(ProjectFile, SettingsTextOfAMillionLinesLoads) {
    std::string settings = Settings("clRed");
    // Reserved once so that building the text does not keep copying it. The lines below add about
    // 7.3 million characters, well within the reserve.
    settings.reserve(settings.size() + 12'000'000);
    for (int i = 0; i < 1'000'000; ++i) {
        // These lines continue the [Settings] section. Mixing repeated keys, comments and junk
        // sends each third of them down a different way through the reader, and a cost per line
        // that grew with the number of lines would show as a very slow test.
        settings += (i % 3 == 0) ? "Loop=1\r\n" : (i % 3 == 1) ? "; note\r\n" : "junk\r\n";
    }
    WritePackage(file, {settings, "", ""});
    TProject p(work);
    Check(p.LoadFromFile(file));
    EXPECT_EQ(p.BackgroundColor, 0x000000FFu);
    EXPECT_TRUE(p.Loop);
    EXPECT_EQ(dir.List(), std::vector<std::string>{"p.qvtx"});
}
