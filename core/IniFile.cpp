#include "core/IniFile.h"

#include "core/StringList.h"
#include "core/SysUtils.h"

#include <algorithm>

namespace tessary {

bool TIniReader::TNoCase::operator()(const std::string& a, const std::string& b) const {
    return UpperCase(a) < UpperCase(b);
}

TIniReader::TIniReader(std::string_view text) {
    TStringList lines;
    lines.SetText(text);
    TSection* current = nullptr;
    for (const auto& raw : lines.Lines) {
        std::string line = Trim(raw);
        if (line.empty() || line[0] == ';') {
            continue;
        }
        if (line.front() == '[' && line.back() == ']' && line.size() >= 2) {
            // A repeated section continues into the same map, so later keys override earlier ones.
            current = &FSections[Trim(std::string_view(line).substr(1, line.size() - 2))];
            continue;
        }
        if (!current) {
            continue;
        }
        std::size_t eq = line.find('=');
        if (eq == std::string::npos) {
            continue;
        }
        (*current)[Trim(std::string_view(line).substr(0, eq))] = Trim(std::string_view(line).substr(eq + 1));
    }
}

std::string TIniReader::ReadString(std::string_view section, std::string_view key, const std::string& fallback) const {
    auto s = FSections.find(std::string(section));
    if (s == FSections.end()) {
        return fallback;
    }
    auto k = s->second.find(std::string(key));
    return k == s->second.end() ? fallback : k->second;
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
