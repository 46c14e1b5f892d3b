// The list-of-lines reader: any text splits into lines that write back to an equivalent text.
#include "core/StringList.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

using namespace tessary;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TStringList lines;
    lines.SetText(std::string_view(reinterpret_cast<const char*>(data), size));
    for (const auto& line : lines.Lines) {
        if (line.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) {
            __builtin_trap();
        }
    }
    TStringList again;
    again.SetText(lines.Text());
    if (again != lines) {
        __builtin_trap();
    }
    return 0;
}
