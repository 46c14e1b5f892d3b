// The settings text: "[Section]" lines, "Key=Value" lines, an empty line after each section, CR LF throughout.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tessary {

// Reads settings text leniently: lines trimmed, ";" comments, case-insensitive names, the last occurrence wins.
class TIniReader {
public:
    explicit TIniReader(std::string_view text);

    std::string ReadString(std::string_view section, std::string_view key, const std::string& fallback) const;
    std::int32_t ReadInteger(std::string_view section, std::string_view key, std::int32_t fallback) const;
    bool ReadBool(std::string_view section, std::string_view key, bool fallback) const;

private:
    struct TEntry {
        // The place in FSectionOrder of the first section of its section's name: repeated sections are one.
        std::uint32_t Section;
        std::string Key;
        std::string Value;
    };
    // The value of the last entry of that section and key; null when there is none.
    const std::string* Find(std::string_view section, std::string_view key) const;
    // Whether the section, or the entry, at one place comes before that at the other: by name, then by place.
    static bool SectionBefore(const TIniReader& reader, std::uint32_t a, std::uint32_t b);
    static bool EntryBefore(const TIniReader& reader, std::uint32_t a, std::uint32_t b);

    // The section names and the keys in the order of the text; the places of both sorted by name (and then by place,
    // so that a search finds the last of equal keys). A text may hold any number of sections and keys, so no search
    // goes through them all, and none compares a long section name again for each of its keys.
    std::vector<std::string> FSections;
    std::vector<std::uint32_t> FSectionOrder;
    std::vector<TEntry> FEntries;
    std::vector<std::uint32_t> FSorted;
};

// Writes sections in the order they are begun and keys in the order they are written.
class TIniWriter {
public:
    void Section(std::string_view name);
    void Write(std::string_view key, std::string_view value);
    void WriteInteger(std::string_view key, std::int32_t value) { Write(key, std::to_string(value)); }
    void WriteBool(std::string_view key, bool value) { Write(key, value ? "1" : "0"); }
    std::string Text() const;

private:
    std::string FText;
    bool FOpen = false;
};

} // namespace tessary
