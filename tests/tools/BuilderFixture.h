// A maker's folder with stand-in data files, a movie and a private temporary folder, for building installers.
#pragma once

#include "core/DecompileUnit.h"
#include "core/Exceptions.h"
#include "core/ProjectUnit.h"
#include "core/Streams.h"

#include "support/Environment.h"
#include "support/MinimalPe.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace tessary::test {

inline std::string Repeat(const std::string& s, int n) {
    std::string r;
    for (int i = 0; i < n; ++i) {
        r += s;
    }
    return r;
}

class BuilderFixture : public ::testing::Test {
protected:
    TempDir dir;
    TempDir temp;
    TEnvironment env;
    std::string data = dir.Path() + "/";
    // The builder copies these unread, so any bytes stand in for the real files, past the headers it checks.
    std::string stub = MinimalPe() + Repeat("stub program bytes ", 300);
    std::string player = "FWS" + Repeat("player ", 50);
    std::string script = "function SWFObject(){}\r\n";
    std::string movie = "FWS" + Repeat("frame", 400);
    std::string video = std::string("FLV\x01\x05\0\0\0\x09", 9) + Repeat("tag", 400);

    void SetUp() override {
        WriteFileText(dir / "installer.dat", stub);
        WriteFileText(dir / "FLVPlayer.swf", player);
        WriteFileText(dir / "swfobject.js", script);
        WriteFileText(dir / "sea.swf", movie);
        WriteFileText(dir / "CLIP.FLV", video);
        env.Set("TMPDIR", temp.Path());
    }

    static std::unique_ptr<TDecompileStream> ReadPackage(const std::string& path) {
        auto reader = std::make_unique<TDecompileStream>();
        TFileStream file(path, TFileStream::Mode::OpenReadShared);
        Check(file.Status());
        Check(reader->Decompile(file));
        return reader;
    }

    // Entry 1 of an installer, read as a project file.
    TProject ProjectOf(TDecompileStream& installer) {
        const std::string path = temp / "entry1.qvtx";
        WriteFileText(path, Check(installer.GetStream(1, true))->AsString());
        TProject p(temp / "work");
        Check(p.LoadFromFile(path));
        std::remove(path.c_str());
        return p;
    }
};

} // namespace tessary::test
