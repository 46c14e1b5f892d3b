// One scratch folder per fuzzing process, for the files a target writes; it ends with a delimiter.
#pragma once

#include <stdlib.h>

#include <string>

namespace tessary::test {

inline const std::string& Folder() {
    static const std::string folder = [] {
        char pattern[] = "/tmp/tessary-fuzz-XXXXXX";
        return std::string(::mkdtemp(pattern)) + "/";
    }();
    return folder;
}

} // namespace tessary::test
