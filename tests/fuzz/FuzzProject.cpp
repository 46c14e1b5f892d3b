// A project file from any bytes: first as the whole package, then as the settings text of a valid package.
#include "core/CompileUnit.h"
#include "core/Exceptions.h"
#include "core/FileSystem.h"
#include "core/ProjectUnit.h"
#include "tests/fuzz/FuzzFolder.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

using namespace tessary;
using namespace tessary::test;

namespace {
void Load(const std::vector<std::uint8_t>& file) {
    const std::string path = Folder() + "p.qvtx";
    Check(WriteWholeFile(path, file.data(), file.size()));
    TProject project(Folder() + "work");
    try {
        Check(project.LoadFromFile(path));
        // Whatever loaded must save and load back the same.
        project.SaveToFile(path);
        TProject again(Folder() + "work");
        Check(again.LoadFromFile(path));
        if (again.SettingsText() != project.SettingsText() || again.License != project.License ||
            again.Text != project.Text) {
            __builtin_trap();
        }
    } catch (const Exception&) {
    }
    if (FileExists(Folder() + "work")) {
        __builtin_trap(); // the work file must be gone on every way out
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> bytes(data, data + size);
    Load(bytes);

    TCompileStream package;
    TMemoryStream settings(bytes), license, text;
    package.AddStream(settings, true);
    package.AddStream(license, true);
    package.AddStream(text, true);
    Load(package.Compile().Bytes());
    return 0;
}
