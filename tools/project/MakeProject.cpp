// Makes a project file from its parts in readable form: the settings text, and optionally the licence and the
// overlay text. The parts are checked by loading them as a project, then written as the maker writes projects.
#include "core/CompileUnit.h"
#include "core/Exceptions.h"
#include "core/FileSystem.h"
#include "core/ProjectUnit.h"
#include "core/SysUtils.h"
#include "core/SystemInfoUnit.h"

#include <iostream>

using namespace tessary;

int main(int argc, char** argv) {
    if (argc < 3 || argc > 5) {
        std::cerr << "Usage: tessary-make-project OUT SETTINGS.ini [LICENSE.txt [TEXT.txt]]\n";
        return 2;
    }
    try {
        const std::string temp = NewTemporaryPath(TSystemInfo().GetTempDirectory());
        TCompileStream raw;
        for (int i = 2; i < 5; ++i) {
            TMemoryStream part;
            if (i < argc) {
                TFileStream file(argv[i], TFileStream::Mode::OpenReadShared);
                Check(file.Status());
                Check(part.CopyFrom(file));
            }
            raw.AddStream(part, true);
        }
        {
            const auto& bytes = raw.Compile().Bytes();
            Check(WriteWholeFile(temp + ".qvtx", bytes.data(), bytes.size()));
        }
        TDeleteFileOnExit rawFile(temp + ".qvtx");
        TProject project(temp);
        Check(project.LoadFromFile(temp + ".qvtx"));
        project.SaveToFile(argv[1]);
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "tessary-make-project: " << e.what() << "\n";
        return 1;
    }
}
