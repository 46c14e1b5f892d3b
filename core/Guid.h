// GUIDs in the 38-character text form {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}, upper-case hex.
#pragma once

#include <cstdint>
#include <string>

namespace tessary {

struct TGuid {
    std::uint32_t Data1 = 0;
    std::uint16_t Data2 = 0;
    std::uint16_t Data3 = 0;
    std::uint8_t Data4[8] = {};
};

std::string GuidToString(const TGuid& guid);
// CoCreateGuid on Windows, a random version-4 GUID elsewhere.
TGuid CreateGuid();
inline std::string NewGuidText() {
    return GuidToString(CreateGuid());
}

} // namespace tessary
