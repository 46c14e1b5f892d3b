/*
 * Converts through the system's ANSI code page in two calls, the first measuring and the second
 * filling; a failed measurement yields an empty string.
 */
#include "installer/AnsiText.h"

#include <windows.h>

namespace tessary {

std::u16string AnsiToUtf16(std::string_view text) {
    // MultiByteToWideChar treats a size of 0 as an error.
    if (text.empty()) {
        return std::u16string();
    }
    const int size = static_cast<int>(text.size());
    const int length = ::MultiByteToWideChar(CP_ACP, 0, text.data(), size, nullptr, 0);
    std::u16string wide(static_cast<std::size_t>(length > 0 ? length : 0), u'\0');
    if (length > 0) {
        ::MultiByteToWideChar(CP_ACP, 0, text.data(), size, reinterpret_cast<wchar_t*>(wide.data()), length);
    }
    return wide;
}

} // namespace tessary
