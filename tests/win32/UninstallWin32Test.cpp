// The uninstall's registration in the per-user list of installed programs, through the real registry.
#include "core/Exceptions.h"
#include "core/Guid.h"
#include "core/HandlesWin32.h"
#include "installer/Uninstall.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

using namespace tessary;

namespace {

// Bytes holds the data exactly as stored, so a string includes its terminating zero and a
// REG_DWORD is four bytes.
struct TReadValue {
    DWORD Type = 0;
    std::string Bytes;
};

// One value as the registry holds it; Type 0 when it is not there.
TReadValue Read(const std::string& key, const std::string& name) {
    TReadValue value;
    HKEY raw = nullptr;
    if (::RegOpenKeyExA(HKEY_CURRENT_USER, (std::string(UninstallRegistryPath) + "\\" + key).c_str(), 0,
                        KEY_QUERY_VALUE, &raw) != ERROR_SUCCESS) {
        return value;
    }
    TRegKey opened(raw);
    char buffer[1024];
    // Goes in as the buffer's capacity and comes back as the number of bytes stored; a value over
    // 1024 bytes fails the query and leaves Bytes empty.
    DWORD size = sizeof buffer;
    if (::RegQueryValueExA(opened.Get(), name.c_str(), nullptr, &value.Type, reinterpret_cast<BYTE*>(buffer), &size) ==
        ERROR_SUCCESS) {
        // The explicit length keeps zero bytes: "Sea" comes back as 4 bytes, not 3.
        value.Bytes.assign(buffer, size);
    }
    return value;
}

// Tells a removed key from one that merely lacks a value, which Read reports alike as Type 0. Any
// failure to open counts as absent.
bool KeyExists(const std::string& key) {
    HKEY raw = nullptr;
    const bool found = ::RegOpenKeyExA(HKEY_CURRENT_USER, (std::string(UninstallRegistryPath) + "\\" + key).c_str(), 0,
                                       KEY_QUERY_VALUE, &raw) == ERROR_SUCCESS;
    TRegKey opened(raw);
    return found;
}

} // namespace

TEST(UninstallRegistration, WritesReplacesAndRemovesTheKey) {
    // The new GUID keeps the test away from the entries of programs really installed.
    const std::string key = "Tessary-test " + NewGuidText();
    auto system = NewUninstallSystem();
    // The last field selects the kind: true stores the number as REG_DWORD, false the text as
    // REG_SZ.
    Check(system->WriteRegistration(key, {{"DisplayName", "Sea Breeze", 0, false},
                                          {"EstimatedSize", "", 1234, true},
                                          {"Stale", "from the first install", 0, false}}));
    TReadValue name = Read(key, "DisplayName");
    EXPECT_EQ(name.Type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(name.Bytes, std::string("Sea Breeze", 11)); // with its terminating zero
    const TReadValue size = Read(key, "EstimatedSize");
    ASSERT_EQ(size.Type, static_cast<DWORD>(REG_DWORD));
    // Must stop the test on a mismatch, since the cast below reads four bytes.
    ASSERT_EQ(size.Bytes.size(), 4u);
    EXPECT_EQ(*reinterpret_cast<const DWORD*>(size.Bytes.data()), 1234u);

    // Installing again leaves exactly the new values.
    Check(system->WriteRegistration(key, {{"DisplayName", "Sea", 0, false}}));
    EXPECT_EQ(Read(key, "DisplayName").Bytes, std::string("Sea", 4));
    EXPECT_EQ(Read(key, "Stale").Type, 0u);
    EXPECT_EQ(Read(key, "EstimatedSize").Type, 0u);

    EXPECT_TRUE(system->RemoveRegistration(key));
    EXPECT_FALSE(KeyExists(key));
    EXPECT_TRUE(system->RemoveRegistration(key)); // gone already counts as removed
}
