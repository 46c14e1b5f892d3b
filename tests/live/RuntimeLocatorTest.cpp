#include "live/RuntimeLocator.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <map>
#include <set>

using namespace tessary::live;

namespace {

const std::wstring AppFolder = L"C:\\Program Files (x86)\\Microsoft\\EdgeWebView\\Application";
const std::wstring UserAppFolder = L"C:\\Users\\u\\AppData\\Local\\Microsoft\\EdgeWebView\\Application";

struct TFakeSystem : IRuntimeSystem {
    std::map<TRegistryHive, std::wstring> Values;
    std::set<std::wstring> Files;
    std::map<std::wstring, std::vector<std::wstring>> Folders;

    std::optional<std::wstring> RuntimeFolder(TRegistryHive hive) override {
        auto it = Values.find(hive);
        return it == Values.end() ? std::nullopt : std::optional(it->second);
    }
    bool FileExists(const std::wstring& path) override { return Files.count(path) != 0; }
    std::vector<std::wstring> SubfolderNames(const std::wstring& folder) override {
        auto it = Folders.find(folder);
        return it == Folders.end() ? std::vector<std::wstring>{} : it->second;
    }
    void Install(const std::wstring& app, const std::wstring& version, const std::wstring& arch = L"x86") {
        Files.insert(app + L"\\" + version + L"\\EBWebView\\" + arch + L"\\EmbeddedBrowserWebView.dll");
        Folders[app].push_back(version);
    }
};

std::wstring Dll(const std::wstring& app, const std::wstring& version, const std::wstring& arch = L"x86") {
    return app + L"\\" + version + L"\\EBWebView\\" + arch + L"\\EmbeddedBrowserWebView.dll";
}

TEST(RuntimeLocator, MachineThenUser) {
    TFakeSystem machineOnly;
    machineOnly.Install(AppFolder, L"120.0.2210.91");
    machineOnly.Values[TRegistryHive::Machine] = AppFolder + L"\\120.0.2210.91";
    auto found = FindRuntimeDll(machineOnly, L"x86");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->Path, Dll(AppFolder, L"120.0.2210.91"));
    EXPECT_EQ(found->Version, L"120.0.2210.91");

    TFakeSystem userOnly;
    userOnly.Install(UserAppFolder, L"121.0.1.0");
    userOnly.Values[TRegistryHive::User] = UserAppFolder + L"\\121.0.1.0\\"; // a trailing delimiter is tolerated
    found = FindRuntimeDll(userOnly, L"x86");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->Path, Dll(UserAppFolder, L"121.0.1.0"));

    TFakeSystem both = machineOnly;
    both.Install(UserAppFolder, L"130.0.1.0");
    both.Values[TRegistryHive::User] = UserAppFolder + L"\\130.0.1.0";
    found = FindRuntimeDll(both, L"x86");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->Path, Dll(AppFolder, L"120.0.2210.91"));

    // The machine's value left behind by an uninstalled runtime: the user's install is used.
    TFakeSystem staleMachine = userOnly;
    staleMachine.Values[TRegistryHive::Machine] = AppFolder + L"\\99.0.1.1";
    found = FindRuntimeDll(staleMachine, L"x86");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->Path, Dll(UserAppFolder, L"121.0.1.0"));
}

TEST(RuntimeLocator, NothingUsable) {
    TFakeSystem none;
    EXPECT_FALSE(FindRuntimeDll(none, L"x86"));

    TFakeSystem emptyValue;
    emptyValue.Values[TRegistryHive::Machine] = L"";
    emptyValue.Install(AppFolder, L"120.0.1.1");
    EXPECT_FALSE(FindRuntimeDll(emptyValue, L"x86"));

    // Only the other architecture's DLL.
    TFakeSystem otherArch;
    otherArch.Install(AppFolder, L"120.0.1.1", L"x64");
    otherArch.Values[TRegistryHive::Machine] = AppFolder + L"\\120.0.1.1";
    EXPECT_FALSE(FindRuntimeDll(otherArch, L"x86"));
    auto found = FindRuntimeDll(otherArch, L"x64");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->Path, Dll(AppFolder, L"120.0.1.1", L"x64"));
}

// The recorded folder is gone (an update replaced it): the newest version beside it, compared part by part.
TEST(RuntimeLocator, NewestVersionBesideAMissingOne) {
    TFakeSystem system;
    system.Install(AppFolder, L"120.0.3.4");
    system.Install(AppFolder, L"120.0.10.1");
    system.Install(AppFolder, L"9.0.0.0");
    system.Folders[AppFolder].push_back(L"SetupMetrics");
    system.Folders[AppFolder].push_back(L"121.0.0.0"); // no DLL inside: an install in progress
    system.Values[TRegistryHive::Machine] = AppFolder + L"\\119.0.0.0";
    auto found = FindRuntimeDll(system, L"x86");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->Version, L"120.0.10.1");
    EXPECT_EQ(found->Path, Dll(AppFolder, L"120.0.10.1"));
}

TEST(RuntimeLocator, VersionNames) {
    struct {
        const wchar_t* Text;
        bool Valid;
        std::array<unsigned, 4> Parts;
    } cases[] = {
        {L"120.0.2210.91", true, {120, 0, 2210, 91}},
        {L"0.0.0.0", true, {0, 0, 0, 0}},
        {L"1.2.3", false, {}},
        {L"1.2.3.4.5", false, {}},
        {L"1..2.3", false, {}},
        {L"1.2.3.", false, {}},
        {L".1.2.3", false, {}},
        {L"a.b.c.d", false, {}},
        {L"1.2.3.4 ", false, {}},
        {L"", false, {}},
        {L"99999999999.0.0.0", false, {}},
    };
    for (const auto& c : cases) {
        auto parsed = ParseRuntimeVersion(c.Text);
        EXPECT_EQ(parsed.has_value(), c.Valid) << std::string(c.Text, c.Text + std::wcslen(c.Text));
        if (parsed && c.Valid) {
            EXPECT_EQ(*parsed, c.Parts);
        }
    }
}

TEST(RuntimeLocator, UserDataFolder) {
    EXPECT_EQ(LiveUserDataFolder(L"C:\\Users\\u\\AppData\\Local"), L"C:\\Users\\u\\AppData\\Local\\Tessary\\Live");
    EXPECT_EQ(LiveUserDataFolder(L"C:\\Users\\u\\AppData\\Local\\"), L"C:\\Users\\u\\AppData\\Local\\Tessary\\Live");
}

} // namespace
