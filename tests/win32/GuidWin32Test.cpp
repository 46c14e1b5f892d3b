// GUIDs from CoCreateGuid and their text form, checked against the system's own CLSID-to-text conversion.
#include "core/Guid.h"

#include <gtest/gtest.h>
#include <objbase.h>
#include <windows.h>

#include <cstring>
#include <regex>
#include <set>

using namespace tessary;

namespace {
std::string SystemText(const TGuid& g) {
    GUID guid;
    guid.Data1 = g.Data1;
    guid.Data2 = g.Data2;
    guid.Data3 = g.Data3;
    std::memcpy(guid.Data4, g.Data4, sizeof guid.Data4);
    wchar_t wide[64] = {};
    const int n = ::StringFromGUID2(guid, wide, 64);
    std::string text;
    for (int i = 0; i + 1 < n; ++i) {
        text += static_cast<char>(wide[i]);
    }
    return text;
}
} // namespace

TEST(GuidWin32, TextOfFreshGuidsIsTheSystemsForm) {
    const std::regex form("\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}");
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        const TGuid g = CreateGuid();
        const std::string text = GuidToString(g);
        ASSERT_EQ(text.size(), 38u);
        EXPECT_TRUE(std::regex_match(text, form)) << text;
        EXPECT_EQ(text, SystemText(g));
        seen.insert(text);
    }
    EXPECT_EQ(seen.size(), 200u) << "CoCreateGuid gave the same GUID twice";
}

TEST(GuidWin32, NewGuidTextNeedsNoCOMInitialisation) {
    // The programs create GUIDs before and after COM is set up; CoCreateGuid must work either way.
    ASSERT_EQ(NewGuidText().size(), 38u);
    ASSERT_TRUE(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    EXPECT_EQ(NewGuidText().size(), 38u);
    ::CoUninitialize();
}
