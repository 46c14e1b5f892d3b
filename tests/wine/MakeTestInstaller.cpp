// Makes a wallpaper installer for the Wine run: the installer program, a project and a small movie (and for a
// video two stand-in player files), laid out as the maker lays out a generated installer.
//   make-test-installer STUB OUTPUT TITLE swf|flv|damaged [LICENCE-TEXT]
// "damaged" is a movie installer whose movie entry cannot be inflated, so the install fails part way.
#include "core/CompileUnit.h"
#include "core/FileSystem.h"
#include "core/Guid.h"
#include "core/ProjectUnit.h"
#include "core/Streams.h"
#include "core/SysUtils.h"
#include "core/SystemInfoUnit.h"

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

using namespace tessary;

namespace {
void Add(TCompileStream& writer, const std::vector<std::uint8_t>& bytes, bool compress) {
    TMemoryStream s(bytes);
    writer.AddStream(s, compress);
}

std::vector<std::uint8_t> Bytes(const std::string& text) {
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

// A tiny movie: header, one frame, end tag. The installer only copies it; nothing here plays it.
std::vector<std::uint8_t> TinyMovie() {
    std::vector<std::uint8_t> m = {'F', 'W', 'S', 6, 0, 0, 0, 0};
    const std::vector<std::uint8_t> rect = {0x78, 0x00, 0x05, 0x5F, 0x00, 0x00, 0x0F, 0xA0, 0x00};
    m.insert(m.end(), rect.begin(), rect.end());
    m.insert(m.end(), {0x00, 12, 1, 0}); // frame rate 12.0, one frame
    m.insert(m.end(), {0x40, 0x00});     // ShowFrame
    m.insert(m.end(), {0x00, 0x00});     // End
    const auto size = static_cast<std::uint32_t>(m.size());
    for (int i = 0; i < 4; ++i)
        m[4 + i] = static_cast<std::uint8_t>(size >> (8 * i));
    return m;
}
} // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: make-test-installer STUB OUTPUT TITLE swf|flv|damaged [LICENCE-TEXT]\n");
        return 2;
    }
    try {
        const std::string kind = argv[4];
        const bool video = kind == "flv";
        const bool damaged = kind == "damaged";
        const std::string temp = TSystemInfo().GetTempDirectory();
        TProject project(NewTemporaryPath(temp));
        project.GUID = NewGuidText();
        project.FileTitle = argv[3];
        project.FlashFiles.Add(std::string("C:\\Movies\\wallpaper.") + (damaged ? "swf" : kind));
        project.BackgroundColor = 0x00804020;
        project.ShowText = true;
        project.Text.Add("Made for the Wine run");
        project.URL = "http://example.org/";
        project.TextColor = 0x00FFFFFF;
        project.Loop = true;
        if (argc > 5) {
            project.ShowLicense = true;
            project.License.SetText(argv[5]);
        }
        const std::string projectFile = NewTemporaryPath(temp, ".qvtx");
        TDeleteFileOnExit removeProject(projectFile);
        project.SaveToFile(projectFile);

        TCompileStream writer;
        Add(writer, ReadWholeFile(argv[1]), false);
        Add(writer, ReadWholeFile(projectFile), true);
        if (damaged)
            Add(writer, Bytes("no zlib stream"), false);
        else
            Add(writer, video ? Bytes("FLV\x01\x05\x00\x00\x00\x09stand-in video") : TinyMovie(), true);
        if (video) {
            Add(writer, TinyMovie(), true);
            Add(writer, Bytes("function SWFObject(){}\r\n"), true);
        }
        const auto& bytes = writer.Compile().Bytes();
        WriteWholeFile(argv[2], bytes.data(), bytes.size());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "make-test-installer: %s\n", error.what());
        return 1;
    }
    return 0;
}
