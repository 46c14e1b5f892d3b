// Any bytes as a package: Decompile, then every entry with inflation forced and not, in memory, to a counting
// stream and to a file. An entry handed out always has exactly its claimed length; a file is written whole with that
// length or not at all, and no temporary file is left.
#include "core/DecompileUnit.h"
#include "core/Exceptions.h"
#include "core/FileSystem.h"
#include "core/InstallerPackage.h"
#include "support/CountingStream.h"
#include "tests/fuzz/FuzzFolder.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

using namespace tessary;
using namespace tessary::test;

namespace {
int FilesIn(const std::string& folder) {
    int n = 0;
    if (DIR* d = ::opendir(folder.c_str())) {
        while (const dirent* e = ::readdir(d)) {
            n += e->d_name[0] != '.';
        }
        ::closedir(d);
    }
    return n;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TMemoryStream source(std::vector<std::uint8_t>(data, data + size));
    TDecompileStream package;
    try {
        Check(package.Decompile(source));
    } catch (const Exception&) {
        return 0;
    }
    const std::string entryFile = Folder() + "entry";
    for (std::int32_t i = -1; i <= package.Count(); ++i) {
        const bool exists = i >= 0 && i < package.Count();
        for (bool force : {false, true}) {
            try {
                auto entry = Check(package.GetStream(i, force));
                if (exists && entry->Size() != package.Size(i)) {
                    __builtin_trap(); // an entry handed out must have its claimed size
                }
            } catch (const Exception&) {
            }
            TCountingStream counted;
            try {
                Check(package.CopyEntryTo(i, force, counted));
                if (exists && counted.Written != package.Size(i)) {
                    __builtin_trap();
                }
            } catch (const Exception&) {
            }
            if (exists && counted.Written > package.Size(i)) {
                __builtin_trap(); // nothing past the claim, even on the way to a failure
            }
            bool saved = false;
            try {
                Check(package.SaveEntryToFile(i, force, entryFile));
                saved = true;
            } catch (const Exception&) {
            }
            const bool present = FileExists(entryFile);
            if (saved && exists) {
                TFileStream file(entryFile, TFileStream::Mode::OpenReadShared);
                Check(file.Status());
                if (file.Size() != package.Size(i)) {
                    __builtin_trap();
                }
            }
            if (!saved && present) {
                __builtin_trap(); // a failed extraction leaves no file
            }
            RemoveFile(entryFile);
            if (FilesIn(Folder()) != 0) {
                __builtin_trap(); // nor a temporary one
            }
        }
    }
    // The live files' list, as the installer reads it: whatever it accepts stays below the base folder.
    try {
        for (const std::string& path : Check(ReadLiveManifest(package))) {
            if (path.empty() || path[0] == '/' || path.find_first_of(":\\") != std::string::npos) {
                __builtin_trap();
            }
            for (std::size_t at = 0; at <= path.size();) {
                const std::size_t slash = std::min(path.find('/', at), path.size());
                const std::string part = path.substr(at, slash - at);
                if (part.empty() || part == "." || part == "..") {
                    __builtin_trap();
                }
                at = slash + 1;
            }
        }
    } catch (const Exception&) {
    }
    return 0;
}
