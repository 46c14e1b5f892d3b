// Stands in for TessaryLive.exe in the Wine suites: appends its argument ("(none)" without one) as a line to the file
// TESSARY_LIVE_STANDIN_LOG names, and answers --check with TESSARY_LIVE_STANDIN_CHECK (0 when unset).
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    const char* argument = argc > 1 ? argv[1] : "(none)";
    if (const char* log = std::getenv("TESSARY_LIVE_STANDIN_LOG")) {
        if (std::FILE* file = std::fopen(log, "a")) {
            std::fprintf(file, "%s\n", argument);
            std::fclose(file);
        }
    }
    if (std::strcmp(argument, "--check") == 0) {
        const char* answer = std::getenv("TESSARY_LIVE_STANDIN_CHECK");
        return answer ? std::atoi(answer) : 0;
    }
    return 0;
}
