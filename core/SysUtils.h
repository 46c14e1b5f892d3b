// Small string and path helpers shared by both programs. Paths are 8-bit strings in the system's code page.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tessary {

#ifdef _WIN32
inline constexpr char PathDelim = '\\';
#else
inline constexpr char PathDelim = '/';
#endif

// Removes leading and trailing characters with codes 0 to 32.
std::string Trim(std::string_view s);
// Only the letters a-z / A-Z change; other bytes stay as they are.
std::string UpperCase(std::string_view s);
std::string LowerCase(std::string_view s);
bool SameText(std::string_view a, std::string_view b);
// Orders texts as their upper-case forms would be, byte by byte: negative, zero (SameText) or positive.
int CompareText(std::string_view a, std::string_view b);

// The file-name part: everything after the last '\', '/' or ':' on every platform, so that a path written on
// one system is judged the same way on the other.
std::string ExtractFileName(std::string_view path);
// The folder part, with its trailing delimiter (empty when the path has none).
std::string ExtractFilePath(std::string_view path);
// From the last '.' of the file-name part, dot included; empty when there is none.
std::string ExtractFileExt(std::string_view path);
// Appends PathDelim unless the text is empty or already ends with '\' or '/'.
std::string IncludeTrailingDelimiter(std::string_view path);

// A fresh name that no file has yet: start (a folder with its trailing delimiter, perhaps followed by the first part
// of the name), a new GUID, then extension. Work files of every kind are named this way.
std::string NewTemporaryPath(const std::string& start, std::string_view extension = {});

// Integer text: decimal with an optional sign, or hexadecimal after "$", "x" or "0x" (at most 8 digits, the 32
// bits taken as they come). Anything else, or a decimal value outside 32 bits, is no integer.
std::optional<std::int32_t> TryStrToInt(std::string_view s);
std::int32_t StrToIntDef(std::string_view s, std::int32_t fallback);
// Upper-case hexadecimal, zero-padded on the left to at least `digits` digits ("0000FF" for 255, 6).
std::string IntToHex(std::uint64_t value, int digits);

// A title names a folder and a file on the user's machine: it must be one plain file name.
bool IsPlainFileName(std::string_view title);
// Two lines: the sentence, CR LF, then the nine characters each after one blank (79 characters in all).
inline constexpr const char* InvalidFileNameMessage =
    "A file name cannot contain any of the following characters:\r\n \\ / : * ? \" < > |";
inline constexpr std::string_view InvalidFileNameChars = "\\/:*?\"<>|";

} // namespace tessary
