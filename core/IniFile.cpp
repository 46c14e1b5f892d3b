#include "core/IniFile.h"

#include "core/StringList.h"
#include "core/SysUtils.h"

#include <algorithm>

namespace tessary {

namespace {

// Section, then key; letters in either case alike.
int CompareNames(std::string_view section, std::string_view key, std::string_view otherSection,
                 std::string_view otherKey) {
    const int bySection = CompareText(section, otherSection);
    return bySection ? bySection : CompareText(key, otherKey);
}

} // namespace

TIniReader::TIniReader(std::string_view text) {
    TStringList lines;
    lines.SetText(text);
    // Keys before the first section belong to none.
    bool inSection = false;
    std::string section;
    for (const auto& raw : lines.Lines) {
        std::string line = Trim(raw);
        if (line.empty() || line[0] == ';') {
            continue;
        }
        if (line.front() == '[' && line.back() == ']' && line.size() >= 2) {
            // A repeated section continues the first: its keys are found with the earlier ones, and override them.
            section = Trim(std::string_view(line).substr(1, line.size() - 2));
            inSection = true;
            continue;
        }
        if (!inSection) {
            continue;
        }
        std::size_t eq = line.find('=');
        if (eq == std::string::npos) {
            continue;
        }
        FEntries.push_back(
            {section, Trim(std::string_view(line).substr(0, eq)), Trim(std::string_view(line).substr(eq + 1))});
    }
    FSorted.resize(FEntries.size());
    for (std::uint32_t i = 0; i < FSorted.size(); ++i) {
        FSorted[i] = i;
    }
    const auto before = [this](std::uint32_t a, std::uint32_t b) {
        const TEntry& x = FEntries[a];
        const TEntry& y = FEntries[b];
        const int names = CompareNames(x.Section, x.Key, y.Section, y.Key);
        return names ? names < 0 : a < b;
    };
    // A heap sort: as sure of its time as std::sort, in half the program's room.
    std::make_heap(FSorted.begin(), FSorted.end(), before);
    std::sort_heap(FSorted.begin(), FSorted.end(), before);
}

const std::string* TIniReader::Find(std::string_view section, std::string_view key) const {
    // Past the last entry of that name; the one before it, when it has the name, is the last in the text.
    auto after = std::upper_bound(FSorted.begin(), FSorted.end(), 0, [&](int, std::uint32_t i) {
        return CompareNames(section, key, FEntries[i].Section, FEntries[i].Key) < 0;
    });
    if (after == FSorted.begin()) {
        return nullptr;
    }
    const TEntry& found = FEntries[*(after - 1)];
    return CompareNames(section, key, found.Section, found.Key) == 0 ? &found.Value : nullptr;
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
    return FOpen ? FText + "\r\n" : FText;
}

} // namespace tessary
