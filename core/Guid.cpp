/*
 * Writes a GUID as braced hexadecimal text.
 */
#include "core/Guid.h"

#include "core/SysUtils.h"

namespace tessary {

std::string GuidToString(const TGuid& g) {
    std::string text = "{";
    text += IntToHex(g.Data1, 8) + "-" + IntToHex(g.Data2, 4) + "-" + IntToHex(g.Data3, 4) + "-";
    for (int i = 0; i < 8; ++i) {
        // The fourth group holds the first two bytes of Data4, the last group the other six.
        if (i == 2) {
            text += '-';
        }
        text += IntToHex(g.Data4[i], 2);
    }
    return text + "}";
}

} // namespace tessary
