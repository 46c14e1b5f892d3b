// swfobject.js run by node with a stand-in document, and the markup it writes parsed back.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>

namespace {

namespace fs = std::filesystem;

// Runs small page scripts against swfobject.js in a node process and checks the object and embed
// markup that comes back. RunPage starts node and splits its output into a result line and the
// markup; Markup turns that markup into a tree of Element, which the first test compares with the
// expectations in Cases. The second test looks only at the result line and at whether any markup
// was written. The paths come from build-time macros, and both tests are skipped when node's path
// is empty or does not exist.
const std::string Node = TESSARY_NODE;
const std::string Library = std::string(TESSARY_DATA_OUT) + "/swfobject.js";
const std::string Driver = std::string(TESSARY_TEST_SOURCE) + "/swfobject-run.js";

// One parsed tag. Attribute values are held with their entities already decoded, so the tests can
// compare them with plain text. A param has no children, because ElementAt returns before looking
// for any.
struct Element {
    std::string name;
    std::map<std::string, std::string> attrs;
    std::vector<Element> children;
};

// A strict reader for the markup the script writes: tags only, double-quoted attribute values in which the
// characters with a meaning in HTML appear only as entities.
class Markup {
public:
    explicit Markup(std::string text) : s_(std::move(text)) {}

    // Nothing is skipped between elements, so stray text or even a trailing newline makes
    // ElementAt fail. Empty input gives an empty list, not an error.
    std::vector<Element> Parse() {
        std::vector<Element> out;
        while (pos_ < s_.size()) {
            out.push_back(ElementAt());
        }
        return out;
    }

private:
    [[noreturn]] void Fail(const std::string& what) const {
        throw std::runtime_error(what + " at " + std::to_string(pos_) + " in: " + s_);
    }
    void Expect(char c) {
        if (pos_ >= s_.size() || s_[pos_] != c) {
            Fail(std::string("expected '") + c + "'");
        }
        ++pos_;
    }
    std::string Name() {
        const auto start = pos_;
        // The cast matters: isalnum has undefined behaviour for a negative char, which a byte
        // above 0x7F can be.
        while (pos_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[pos_])) || s_[pos_] == '-')) {
            ++pos_;
        }
        if (pos_ == start) {
            Fail("expected a name");
        }
        return s_.substr(start, pos_ - start);
    }
    std::string Value() {
        Expect('"');
        std::string v;
        while (pos_ < s_.size() && s_[pos_] != '"') {
            const char c = s_[pos_];
            if (c == '<' || c == '>' || c == '\'') {
                Fail("unescaped character in an attribute value");
            }
            if (c == '&') {
                const auto end = s_.find(';', pos_);
                if (end == std::string::npos) {
                    Fail("unfinished entity");
                }
                static const std::map<std::string, char> entities{
                    {"&amp;", '&'}, {"&quot;", '"'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&#39;", '\''}};
                // The key runs from '&' to the next ';' inclusive: with '&' at 4 and ';' at 7 the
                // length is 4. A bare '&' either finds no ';' at all or collects text up to a
                // later one, which matches no key.
                const auto e = entities.find(s_.substr(pos_, end - pos_ + 1));
                if (e == entities.end()) {
                    Fail("unknown entity (a bare '&'?)");
                }
                v.push_back(e->second);
                // Reading resumes after the ';', so each entity is decoded once and a decoded '&'
                // cannot start another one.
                pos_ = end + 1;
                continue;
            }
            v.push_back(c);
            ++pos_;
        }
        Expect('"');
        return v;
    }
    Element ElementAt() {
        Expect('<');
        Element e{Name(), {}, {}};
        // Exactly one space must precede each attribute. A second space, or one before the '>',
        // makes Name fail.
        while (pos_ < s_.size() && s_[pos_] == ' ') {
            ++pos_;
            const std::string name = Name();
            Expect('=');
            if (!e.attrs.emplace(name, Value()).second) {
                Fail("attribute given twice: " + name);
            }
        }
        Expect('>');
        if (e.name == "param") {
            return e; // empty element
        }
        // At the end of the text compare sees an empty string, which differs from the end tag, so
        // the loop body is entered and reports the unclosed element.
        while (s_.compare(pos_, 2, "</") != 0) {
            if (pos_ >= s_.size()) {
                Fail("unclosed <" + e.name + ">");
            }
            e.children.push_back(ElementAt());
        }
        pos_ += 2;
        if (Name() != e.name) {
            Fail("mismatched end tag for " + e.name);
        }
        Expect('>');
        return e;
    }

    std::string s_;
    std::size_t pos_ = 0;
};

struct Written {
    std::string result;
    std::string html;
};

// Runs the script with the library through the driver and returns what node printed. Any non-zero
// exit status becomes an exception that carries the output.
Written RunPage(const std::string& script) {
    // The process id keeps test processes running at the same time from overwriting each other's
    // page.
    const fs::path page = fs::temp_directory_path() / ("swfobject-page-" + std::to_string(::getpid()) + ".js");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before node reads it.
    std::ofstream(page, std::ios::binary) << script;
    // Standard error is merged into the output so that the exception below can show node's own
    // message.
    const std::string command = "'" + Node + "' '" + Driver + "' '" + Library + "' '" + page.string() + "' 2>&1";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string out;
    char buf[4096];
    for (std::size_t n; (n = fread(buf, 1, sizeof buf, pipe.get())) > 0;) {
        out.append(buf, n);
    }
    // The exit status is needed, so the pipe is released and closed by hand; without release the
    // deleter would close it a second time.
    const int status = pclose(pipe.release());
    // Removed before the status check, so a failing script leaves no page behind.
    fs::remove(page);
    if (status != 0) {
        throw std::runtime_error("node failed: " + out);
    }
    const auto nl = out.find('\n');
    // Without a newline the whole output is the result and the markup is empty.
    return {out.substr(0, nl), nl == std::string::npos ? "" : out.substr(nl + 1)};
}

// One script and the markup expected from it. The list in params need not be complete: a parameter
// that is written but not listed passes unless absent names it.
struct Case {
    const char* name;
    std::string script;
    std::string movie, id, width, height;
    std::map<std::string, std::string> params; // expected on the object and, as attributes, on the embed
    std::vector<std::string> absent;
};

// These strings must stay above Cases, whose initialiser copies them; objects in one source file
// are initialised in order of definition.
const std::string LoopVars = "file=Wallpaper.flv&autostart=true&controlbar=none&repeat=always";
const std::string OnceVars = "file=Wallpaper.flv&autostart=true&controlbar=none";

std::string WallpaperScript(const std::string& vars) {
    // The calls of the installed wallpaper page, spacing included.
    return "  var s1 = new SWFObject(\"FLVPlayer.swf\",\"ply\",\"100%\",\"100%\",\"9\",\"#5086D8\");\r\n"
           "  s1.addParam(\"allowfullscreen\",\"true\");\r\n"
           "  s1.addParam(\"allowscriptaccess\",\"always\");\r\n"
           "  s1.addParam(\"wmode\", \"opaque\");\r\n"
           "  s1.addParam(\"menu\", \"false\");\r\n"
           "  s1.addParam(\"flashvars\",\"" +
           vars + "\");\r\n  s1.write(\"container\");\r\n";
}

// Expected values are the plain text after one round of decoding. The base value "&amp;" must
// therefore be written with its own '&' escaped again, or it would read back as a lone '&'. In the
// last case the flashvars parameter comes first and the variables follow in the order they were
// added, although title was added before the parameter.
const Case Cases[] = {
    {"wallpaper page, looping",
     WallpaperScript(LoopVars),
     "FLVPlayer.swf",
     "ply",
     "100%",
     "100%",
     {{"bgcolor", "#5086D8"},
      {"allowfullscreen", "true"},
      {"allowscriptaccess", "always"},
      {"wmode", "opaque"},
      {"menu", "false"},
      {"flashvars", LoopVars}},
     {}},
    {"wallpaper page, once",
     WallpaperScript(OnceVars),
     "FLVPlayer.swf",
     "ply",
     "100%",
     "100%",
     {{"bgcolor", "#5086D8"}, {"wmode", "opaque"}, {"flashvars", OnceVars}},
     {}},
    {"characters with a meaning in HTML",
     "var s = new SWFObject('a&b\"c<d>\\'e.swf', 'p\"1', 320, 240, '8', '#000000');"
     "s.addParam('flashvars', 't=<b>&q=\"x\"&r=\\'y\\'');"
     "s.addParam('base', '&amp;');"
     "s.write('container');",
     "a&b\"c<d>'e.swf",
     "p\"1",
     "320",
     "240",
     {{"bgcolor", "#000000"}, {"flashvars", "t=<b>&q=\"x\"&r='y'"}, {"base", "&amp;"}},
     {}},
    {"a parameter given twice keeps the last value; no colour, no colour parameter",
     "var s = new SWFObject('m.swf', 'x', '10', '20', '9');"
     "s.addParam('wmode', 'window'); s.addParam('quality', 'high'); s.addParam('wmode', 'transparent');"
     "s.write('container');",
     "m.swf",
     "x",
     "10",
     "20",
     {{"wmode", "transparent"}, {"quality", "high"}},
     {"bgcolor", "flashvars"}},
    {"variables join the flashvars parameter, encoded",
     "var s = new SWFObject('m.swf', 'x', '1', '1', '9', '#FFFFFF');"
     "s.addVariable('title', 'a b&c=d'); s.addParam('flashvars', 'file=v.flv'); s.addVariable('n', '1');"
     "s.write('container');",
     "m.swf",
     "x",
     "1",
     "1",
     {{"flashvars", "file=v.flv&title=a%20b%26c%3Dd&n=1"}},
     {}},
};

class SwfObjectMarkup : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip raised in SetUp keeps the test body from running at all.
        if (Node.empty() || !fs::exists(Node)) {
            GTEST_SKIP() << "node is not installed";
        }
    }
};

// The ASSERT lines return from the test, and at() throws on a missing attribute, so either one
// also ends the run for the cases that follow.
TEST_F(SwfObjectMarkup, WritesObjectAndEmbedWithEveryParameter) {
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.name);
        const Written w = RunPage(c.script);
        std::vector<Element> top;
        ASSERT_NO_THROW(top = Markup(w.html).Parse());
        ASSERT_EQ(top.size(), 1u);
        const Element& object = top[0];
        ASSERT_EQ(object.name, "object");
        EXPECT_EQ(object.attrs.at("classid"), "clsid:D27CDB6E-AE6D-11cf-96B8-444553540000");
        EXPECT_EQ(object.attrs.at("id"), c.id);
        EXPECT_EQ(object.attrs.at("width"), c.width);
        EXPECT_EQ(object.attrs.at("height"), c.height);

        std::map<std::string, std::string> params;
        // Points into object.children, which stays unchanged while the pointer is in use.
        const Element* embed = nullptr;
        for (const auto& child : object.children) {
            if (child.name == "param") {
                EXPECT_TRUE(params.emplace(child.attrs.at("name"), child.attrs.at("value")).second)
                    << "param " << child.attrs.at("name") << " twice";
            } else if (child.name == "embed") {
                EXPECT_EQ(embed, nullptr) << "two embeds";
                embed = &child;
            } else {
                ADD_FAILURE() << "unexpected <" << child.name << ">";
            }
        }
        EXPECT_EQ(params["movie"], c.movie);
        ASSERT_NE(embed, nullptr);
        EXPECT_EQ(embed->attrs.at("src"), c.movie);
        EXPECT_EQ(embed->attrs.at("type"), "application/x-shockwave-flash");
        EXPECT_EQ(embed->attrs.at("width"), c.width);
        EXPECT_EQ(embed->attrs.at("height"), c.height);
        EXPECT_EQ(embed->attrs.at("name"), c.id);
        for (const auto& [name, value] : c.params) {
            // Indexing adds an empty value for a missing name, so a lost parameter fails here only
            // because the expected values are non-empty. For the same reason a name must not stand
            // in both params and absent.
            EXPECT_EQ(params[name], value) << "object param " << name;
            const auto attr = embed->attrs.find(name);
            ASSERT_NE(attr, embed->attrs.end()) << "embed attribute " << name;
            EXPECT_EQ(attr->second, value) << "embed attribute " << name;
        }
        for (const auto& name : c.absent) {
            EXPECT_FALSE(params.contains(name)) << name;
            EXPECT_FALSE(embed->attrs.contains(name)) << name;
        }
    }
}

TEST_F(SwfObjectMarkup, WriteReportsWhetherTheElementExists) {
    struct WriteCase {
        const char* target;
        const char* result;
        bool wrote;
    };
    // The type is spelled out for both entries because the loop can deduce an initializer_list
    // only from elements of one type.
    for (const auto& c : {WriteCase{"container", "true", true}, WriteCase{"missing", "false", false}}) {
        SCOPED_TRACE(c.target);
        const Written w =
            RunPage(std::string("new SWFObject('m.swf', 'x', 1, 1, 9, '#000000').write('") + c.target + "');");
        EXPECT_EQ(w.result, c.result);
        EXPECT_EQ(!w.html.empty(), c.wrote);
    }
}

} // namespace
