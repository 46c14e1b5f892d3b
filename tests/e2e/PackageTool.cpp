// What the end-to-end tests need to know about and do with installers, natively:
//   e2e-package extract INSTALLER DIR   entries as DIR/entry-N (inflated from 1 on), the page the installer is to
//                                       write as DIR/page.htm; prints title=, video= and entries= lines
//   e2e-package pack OUT STUB PROJECT MOVIE [PLAYER SCRIPT]
//                                       an installer laid out as the builder lays it out, with no checks, so a
//                                       test can make one from a project that the builder would refuse
//   e2e-package damage IN OUT count     the trailer's entry count made absurd
//   e2e-package damage IN OUT size:N    entry N's inflated size claimed one byte larger than it is
#include "core/CompileUnit.h"
#include "core/DecompileUnit.h"
#include "core/FileSystem.h"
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

void Open(const std::string& path, TDecompileStream& package) {
    TFileStream file(path, TFileStream::Mode::OpenReadShared);
    package.Decompile(file);
}

void Save(const std::string& path, const TMemoryStream& stream) {
    WriteWholeFile(path, stream.Bytes().data(), stream.Bytes().size());
}

int Extract(const std::string& installer, const std::string& dir) {
    TDecompileStream package;
    Open(installer, package);
    for (std::int32_t i = 0; i < package.Count(); ++i)
        Save(dir + "/entry-" + std::to_string(i), *package.GetStream(i, i > 0));

    const std::string projectFile = dir + "/entry-1";
    TProject project(NewTemporaryPath(TSystemInfo().GetTempDirectory()));
    project.LoadFromFile(projectFile);
    const bool video = IsFlashVideo(project.FlashFiles.Empty() ? std::string() : project.FlashFiles[0]);
    WriteWholeFile(dir + "/page.htm", BuildWallpaperPage(project, video).Text());

    std::cout << "title=" << project.FileTitle << "\nvideo=" << (video ? 1 : 0) << "\nentries=" << package.Count()
              << "\n";
    return 0;
}

int Pack(const std::vector<std::string>& args) {
    TCompileStream writer;
    for (std::size_t i = 1; i < args.size(); ++i) {
        TMemoryStream part(ReadWholeFile(args[i]));
        writer.AddStream(part, i > 1); // the program plain, everything after it compressed
    }
    Save(args[0], writer.Compile());
    return 0;
}

void PutInt32(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes.at(offset + i) = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint32_t GetInt32(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value |= std::uint32_t(bytes.at(offset + i)) << (8 * i);
    return value;
}

// The trailer: for each entry its inflated size and its stored size, then the entry count, all 32-bit.
int Damage(const std::string& in, const std::string& out, const std::string& what) {
    std::vector<std::uint8_t> bytes = ReadWholeFile(in);
    const std::size_t length = bytes.size();
    const std::uint32_t count = GetInt32(bytes, length - 4);
    if (what == "count") {
        PutInt32(bytes, length - 4, 0x7FFFFFFF);
    } else if (what.rfind("size:", 0) == 0) {
        const std::uint32_t index = static_cast<std::uint32_t>(std::stoul(what.substr(5)));
        if (index >= count)
            throw std::runtime_error("no entry " + what.substr(5));
        const std::size_t offset = length - 4 - 8 * std::size_t(count - index);
        PutInt32(bytes, offset, GetInt32(bytes, offset) + 1);
    } else {
        throw std::runtime_error("unknown damage " + what);
    }
    WriteWholeFile(out, bytes.data(), bytes.size());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    try {
        if (args.size() == 3 && args[0] == "extract")
            return Extract(args[1], args[2]);
        if ((args.size() == 5 || args.size() == 7) && args[0] == "pack")
            return Pack(std::vector<std::string>(args.begin() + 1, args.end()));
        if (args.size() == 4 && args[0] == "damage")
            return Damage(args[1], args[2], args[3]);
    } catch (const std::exception& e) {
        std::cerr << "e2e-package: " << e.what() << "\n";
        return 1;
    }
    std::cerr << "Usage: e2e-package extract INSTALLER DIR | pack OUT STUB PROJECT MOVIE [PLAYER SCRIPT] | "
                 "damage IN OUT count|size:N\n";
    return 2;
}
