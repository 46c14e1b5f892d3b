/*
 * Turns settings text into an index searched by section and key, and builds such text by
 * appending. The reader does its parsing once, in the constructor: it collects names and entries
 * in text order, sorts their places and gives repeated sections one shared number. Find then needs
 * two binary searches, and the Read methods put in their fallback where it comes back null. The
 * writer holds a single string, so a section has to be begun before its keys are written.
 */
#include "core/IniFile.h"

#include "core/StringList.h"
#include "core/SysUtils.h"

#include <algorithm>

namespace tessary {

namespace {

// The places 0 to count - 1 in the order that before gives. A heap sort: as sure of its time as std::sort, in half
// the room in a program.
std::vector<std::uint32_t> SortedPlaces(std::size_t count, const TIniReader& reader,
                                        bool (*before)(const TIniReader&, std::uint32_t, std::uint32_t)) {
    std::vector<std::uint32_t> places(count);
    for (std::uint32_t i = 0; i < places.size(); ++i) {
        places[i] = i;
    }
    // Called while the reader is still being constructed, so whatever vector before looks into
    // must already be filled.
    const auto less = [&reader, before](std::uint32_t a, std::uint32_t b) { return before(reader, a, b); };
    std::make_heap(places.begin(), places.end(), less);
    std::sort_heap(places.begin(), places.end(), less);
    return places;
}

} // namespace

bool TIniReader::SectionBefore(const TIniReader& reader, std::uint32_t a, std::uint32_t b) {
    const int names = CompareText(reader.FSections[a], reader.FSections[b]);
    // A heap sort does not keep equal items in order, so the place decides: the earliest section
    // of a name leads its group.
    return names ? names < 0 : a < b;
}

bool TIniReader::EntryBefore(const TIniReader& reader, std::uint32_t a, std::uint32_t b) {
    const TEntry& x = reader.FEntries[a];
    const TEntry& y = reader.FEntries[b];
    // Sections compare as numbers, not as text, so the entries must already carry the shared
    // number of their name.
    if (x.Section != y.Section) {
        return x.Section < y.Section;
    }
    const int keys = CompareText(x.Key, y.Key);
    return keys ? keys < 0 : a < b;
}

TIniReader::TIniReader(std::string_view text) {
    TStringList lines;
    lines.SetText(text);
    for (const auto& raw : lines.Lines) {
        std::string line = Trim(raw);
        if (line.empty() || line[0] == ';') {
            continue;
        }
        if (line.front() == '[' && line.back() == ']' && line.size() >= 2) {
            FSections.push_back(Trim(std::string_view(line).substr(1, line.size() - 2)));
            continue;
        }
        if (FSections.empty()) {
            // Keys before the first section belong to none.
            continue;
        }
        // The first "=" splits the line, so "a=b=c" gives the key "a" and the value "b=c".
        std::size_t eq = line.find('=');
        if (eq == std::string::npos) {
            continue;
        }
        // The section is a place in FSections for now; it is renumbered below, once the names are
        // sorted.
        FEntries.push_back({static_cast<std::uint32_t>(FSections.size() - 1),
                            Trim(std::string_view(line).substr(0, eq)), Trim(std::string_view(line).substr(eq + 1))});
    }
    FSectionOrder = SortedPlaces(FSections.size(), *this, SectionBefore);
    // A repeated section continues the first of its name: its keys are found with the earlier ones, and override them.
    std::vector<std::uint32_t> first(FSections.size());
    // With sections A, B, a the order is 0, 2, 1, so first becomes 0 for A, 2 for B and 0 for a.
    // Going in sorted order means the predecessor's number is already set.
    for (std::uint32_t k = 0; k < FSectionOrder.size(); ++k) {
        const bool repeated = k > 0 && CompareText(FSections[FSectionOrder[k - 1]], FSections[FSectionOrder[k]]) == 0;
        first[FSectionOrder[k]] = repeated ? first[FSectionOrder[k - 1]] : k;
    }
    for (TEntry& entry : FEntries) {
        entry.Section = first[entry.Section];
    }
    // Must come after the renumbering, since EntryBefore sorts by that number first.
    FSorted = SortedPlaces(FEntries.size(), *this, EntryBefore);
}

const std::string* TIniReader::Find(std::string_view section, std::string_view key) const {
    auto named = std::lower_bound(
        FSectionOrder.begin(), FSectionOrder.end(), section,
        [this](std::uint32_t i, std::string_view name) { return CompareText(FSections[i], name) < 0; });
    // The lower bound is the first section of the name, whose place is the very number its entries
    // carry.
    if (named == FSectionOrder.end() || CompareText(FSections[*named], section) != 0) {
        return nullptr;
    }
    const auto place = static_cast<std::uint32_t>(named - FSectionOrder.begin());
    // Past the last entry of that key; the one before it, when it has the key, is the last in the text.
    auto after = std::upper_bound(FSorted.begin(), FSorted.end(), key, [&](std::string_view k, std::uint32_t i) {
        const TEntry& entry = FEntries[i];
        return entry.Section != place ? place < entry.Section : CompareText(k, entry.Key) < 0;
    });
    if (after == FSorted.begin()) {
        return nullptr;
    }
    const TEntry& found = FEntries[*(after - 1)];
    // The entry before may belong to another key or section, so both are compared. The pointer
    // leads into the reader's own entry.
    return found.Section == place && CompareText(found.Key, key) == 0 ? &found.Value : nullptr;
}

std::string TIniReader::ReadString(std::string_view section, std::string_view key, const std::string& fallback) const {
    const std::string* value = Find(section, key);
    return value ? *value : fallback;
}

std::int32_t TIniReader::ReadInteger(std::string_view section, std::string_view key, std::int32_t fallback) const {
    return StrToIntDef(ReadString(section, key, std::string()), fallback);
}

bool TIniReader::ReadBool(std::string_view section, std::string_view key, bool fallback) const {
    return ReadInteger(section, key, fallback ? 1 : 0) != 0;
}

void TIniWriter::Section(std::string_view name) {
    // The empty line closes the previous section, so the first one gets none.
    if (FOpen) {
        FText += "\r\n";
    }
    FText += "[";
    FText += name;
    FText += "]\r\n";
    FOpen = true;
}

void TIniWriter::Write(std::string_view key, std::string_view value) {
    FText += key;
    FText += "=";
    FText += value;
    FText += "\r\n";
}

std::string TIniWriter::Text() const {
    // Closes the last section in the returned copy only, so writing can go on: section A with k=1
    // gives "[A]", "k=1" and an empty line.
    return FOpen ? FText + "\r\n" : FText;
}

} // namespace tessary
