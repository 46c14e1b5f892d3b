// system-text CODE: prints the system's text for an error or result code (hexadecimal with 0x, or decimal), without
// the line break and full stop at its end; prints nothing when the system has no text for it. The end-to-end tests
// use it to know what an installer's message should quote on the system they run on.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "Usage: system-text CODE\n");
        return 2;
    }
    const DWORD code = static_cast<DWORD>(std::strtoul(argv[1], nullptr, 0));
    char buffer[1024] = {};
    const DWORD n = ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                                     buffer, sizeof buffer, nullptr);
    std::string text(buffer, n);
    while (!text.empty() && (static_cast<unsigned char>(text.back()) <= ' ' || text.back() == '.')) {
        text.pop_back();
    }
    std::printf("%s\n", text.c_str());
    return 0;
}
