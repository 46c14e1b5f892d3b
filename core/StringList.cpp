/*
 * Turns a list of lines into one text and back. Loading copies the whole stream into memory before
 * it touches the list, so a failed read leaves the old lines in place.
 */
#include "core/StringList.h"

#include "core/Streams.h"

namespace tessary {

std::string TStringList::Text() const {
    std::string r;
    for (const auto& line : Lines) {
        r += line;
        r += "\r\n";
    }
    return r;
}

// The text must not view a string of this list, because the clear destroys it before AddText reads
// it.
void TStringList::SetText(std::string_view text) {
    Lines.clear();
    AddText(text);
}

void TStringList::AddText(std::string_view text) {
    std::size_t end = text.find('\0');
    if (end != std::string_view::npos) {
        text = text.substr(0, end);
    }
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t j = i;
        while (j < text.size() && text[j] != '\r' && text[j] != '\n') {
            ++j;
        }
        Lines.emplace_back(text.substr(i, j - i));
        // CR LF counts as one break, so "a\r\n\nb" gives "a", an empty line and "b".
        if (j < text.size() && text[j] == '\r') {
            ++j;
            if (j < text.size() && text[j] == '\n') {
                ++j;
            }
        } else if (j < text.size()) {
            ++j; // lone LF
        }
        i = j;
    }
}

TStatus TStringList::LoadFromStream(TStream& stream) {
    TMemoryStream copy;
    TESSARY_TRY(copy.CopyFrom(stream));
    SetText(copy.AsString());
    return {};
}

TStatus TStringList::SaveToStream(TStream& stream) const {
    std::string t = Text();
    return stream.WriteBuffer(t.data(), static_cast<std::int64_t>(t.size()));
}

} // namespace tessary
