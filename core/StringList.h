// A list of lines, and its text form: every line followed by CR LF.
#pragma once

#include "core/Failure.h"

#include <string>
#include <string_view>
#include <vector>

namespace tessary {

class TStream;

class TStringList {
public:
    std::vector<std::string> Lines;

    TStringList() = default;
    explicit TStringList(std::vector<std::string> lines) : Lines(std::move(lines)) {}

    int Count() const { return static_cast<int>(Lines.size()); }
    bool Empty() const { return Lines.empty(); }
    void Clear() { Lines.clear(); }
    void Add(std::string line) { Lines.push_back(std::move(line)); }
    const std::string& operator[](std::size_t i) const { return Lines[i]; }
    bool operator==(const TStringList&) const = default;

    // Each line followed by CR LF, the last one included.
    std::string Text() const;
    // Splits at CR LF, a lone CR or a lone LF; a final line break adds no empty line; a zero byte ends the text.
    void SetText(std::string_view text);
    // The lines of text, split as SetText splits them, added after the list's own.
    void AddText(std::string_view text);

    // Reads the whole stream from its first byte; writes the text at the stream's position.
    TStatus LoadFromStream(TStream& stream);
    TStatus SaveToStream(TStream& stream) const;
};

} // namespace tessary
