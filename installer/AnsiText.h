// Paths are 8-bit text in the system's code page; the Active Desktop takes its path as UTF-16.
#pragma once

#include <string>
#include <string_view>

namespace tessary {

// Windows: from the ANSI code page. POSIX: from UTF-8, a byte that is no part of a valid sequence taken as Latin-1.
std::u16string AnsiToUtf16(std::string_view text);

} // namespace tessary
