// What the Wine suites need besides the real tools (tessary-make-project, tessary-build, whose --extract gives the
// entries): the page an installer is to write, and installers that no builder makes.
//   package-tool page INSTALLER FILE       the page the installer is to write, to FILE; prints title= and video=
//   package-tool pack OUT STUB PROJECT MOVIE
//                                          an installer in the core's layout with no checks, so that a test can make
//                                          one from a project that the builder refuses
//   package-tool damage IN OUT count       the trailer's entry count made absurd
//   package-tool damage IN OUT size:N      entry N's inflated size claimed one byte larger than it is
//   package-tool damage IN OUT entry:N     entry N's zlib header overwritten, so that inflating it fails
#include "core/DecompileUnit.h"
#include "core/Exceptions.h"
#include "core/FileSystem.h"
#include "core/Guid.h"
#include "core/InstallerPackage.h"
#include "core/MovieKind.h"
#include "core/ProjectUnit.h"
#include "core/Streams.h"
#include "core/SysUtils.h"
#include "core/SystemInfoUnit.h"
#include "installer/WallpaperPage.h"

#include <cstdint>
#include <iostream>
#include <string>
#include <vector>

using namespace tessary;

namespace {

int Page(const std::string& installer, const std::string& pageFile) {
    TDecompileStream package;
    {
        TFileStream file(installer, TFileStream::Mode::OpenReadShared);
        Check(file.Status());
        Check(package.Decompile(file));
    }
    const std::string temp = TSystemInfo().GetTempDirectory();
    const std::string projectFile = temp + NewGuidText() + ".qvtx";
    TDeleteFileOnExit removeProject(projectFile);
    Check(ExtractInstallerEntry(package, TInstallerEntry::Project, projectFile));
    TProject project(temp + NewGuidText());
    Check(project.LoadFromFile(projectFile));
    const TMovieKind& kind = MovieKindOf(project);
    Check(WriteWholeFile(pageFile, BuildWallpaperPage(project, kind).Text()));
    std::cout << "title=" << project.FileTitle << "\nvideo=" << (kind.NeedsPlayerFiles ? 1 : 0) << "\n";
    return 0;
}

int Pack(const std::string& out, const std::string& stub, const std::string& project, const std::string& movie) {
    TInstallerWriter writer(out, {});
    writer.Add(TInstallerEntry::Program, stub);
    writer.Add(TInstallerEntry::Project, project);
    writer.Add(TInstallerEntry::Movie, movie);
    writer.Commit();
    return 0;
}

void PutInt32(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes.at(offset + i) = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

std::uint32_t GetInt32(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        value |= std::uint32_t(bytes.at(offset + i)) << (8 * i);
    }
    return value;
}

// The trailer: for each entry its inflated size and its stored size, then the entry count, all 32-bit. The entries
// stand one after another from the file's first byte.
int Damage(const std::string& in, const std::string& out, const std::string& what) {
    std::vector<std::uint8_t> bytes = Check(ReadWholeFile(in));
    const std::size_t length = bytes.size();
    const std::uint32_t count = GetInt32(bytes, length - 4);
    const auto sizesOf = [&](const std::string& prefix) {
        const auto index = static_cast<std::uint32_t>(std::stoul(what.substr(prefix.size())));
        if (index >= count) {
            throw std::runtime_error("no entry " + what.substr(prefix.size()));
        }
        return std::pair{index, length - 4 - 8 * std::size_t(count - index)};
    };
    if (what == "count") {
        PutInt32(bytes, length - 4, 0x7FFFFFFF);
    } else if (what.rfind("size:", 0) == 0) {
        const auto [index, offset] = sizesOf("size:");
        PutInt32(bytes, offset, GetInt32(bytes, offset) + 1);
    } else if (what.rfind("entry:", 0) == 0) {
        const auto [index, offset] = sizesOf("entry:");
        std::size_t start = 0;
        for (std::size_t i = offset - 8 * index; i < offset; i += 8) {
            start += GetInt32(bytes, i + 4);
        }
        bytes.at(start) = 0;
        bytes.at(start + 1) = 0;
    } else {
        throw std::runtime_error("unknown damage " + what);
    }
    Check(WriteWholeFile(out, bytes.data(), bytes.size()));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    try {
        if (args.size() == 3 && args[0] == "page") {
            return Page(args[1], args[2]);
        }
        if (args.size() == 5 && args[0] == "pack") {
            return Pack(args[1], args[2], args[3], args[4]);
        }
        if (args.size() == 4 && args[0] == "damage") {
            return Damage(args[1], args[2], args[3]);
        }
    } catch (const std::exception& e) {
        std::cerr << "package-tool: " << e.what() << "\n";
        return 1;
    }
    std::cerr << "Usage: package-tool page INSTALLER FILE | pack OUT STUB PROJECT MOVIE | "
                 "damage IN OUT count|size:N|entry:N\n";
    return 2;
}
