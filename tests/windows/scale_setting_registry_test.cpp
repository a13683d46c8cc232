// Reading the Scale setting, with the registry calls replaced in the test program's import table:
// which key and value are read, what counts as a setting, and that an opened key is closed.
#include <windows.h>

#include <cstring>
#include <gtest/gtest.h>
#include <string>

#include "import_patch.h"
#include "windows/scale_setting_registry.h"

namespace {

// What the stand-in registry holds and what it was asked.
struct StandInRegistry {
    // What open_key returns. Any result but ERROR_SUCCESS comes back before a key is handed out,
    // so `opens` stays 0 and a later close_key call would leave `closes` above `opens`.
    LONG open_result = ERROR_SUCCESS;
    // When not ERROR_SUCCESS, query_value returns it right after recording the value name, and
    // leaves the caller's type, data and size untouched.
    LONG query_result = ERROR_SUCCESS;
    DWORD type = REG_DWORD;
    // The value's bytes exactly as stored. query_value copies them whole or not at all, so their
    // length decides between success and ERROR_MORE_DATA.
    std::string data;
    // Recorded by open_key before it looks at open_result, so root, path and access are checked in
    // every case, failed opens included.
    HKEY opened_root = nullptr;
    std::string opened_path;
    REGSAM opened_access = 0;
    std::string value_name;
    // Successful opens and calls to close_key. The test requires the two to be equal after each
    // read.
    int opens = 0, closes = 0;
} registry;

// The one handle a successful open hands out. query_value and close_key fail the running case when
// given any other handle.
const HKEY zafimu_key = reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x5CA1E));

// Records what was asked even when it then fails, and writes `*key` only on success.
LONG WINAPI open_key(HKEY root, LPCSTR path, DWORD, REGSAM access, PHKEY key) {
    registry.opened_root = root;
    registry.opened_path = path;
    registry.opened_access = access;
    if (registry.open_result != ERROR_SUCCESS)
        return registry.open_result;
    ++registry.opens;
    *key = zafimu_key;
    return ERROR_SUCCESS;
}

// As the system does: the data only when it fits, its size either way.
LONG WINAPI query_value(HKEY key, LPCSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data,
                        LPDWORD size) {
    EXPECT_EQ(key, zafimu_key);
    EXPECT_EQ(reserved, nullptr);
    registry.value_name = name;
    if (registry.query_result != ERROR_SUCCESS)
        return registry.query_result;
    *type = registry.type;
    // `room` is the caller's buffer size. `*size` always becomes the data's length. For example,
    // eight bytes asked into a four-byte buffer give size 8, nothing copied, and ERROR_MORE_DATA.
    const DWORD room = *size;
    *size = static_cast<DWORD>(registry.data.size());
    if (registry.data.size() > room)
        return ERROR_MORE_DATA;
    std::memcpy(data, registry.data.data(), registry.data.size());
    return ERROR_SUCCESS;
}

LONG WINAPI close_key(HKEY key) {
    EXPECT_EQ(key, zafimu_key);
    ++registry.closes;
    return ERROR_SUCCESS;
}

// Constructed at namespace scope, so they exist before any test runs; found() is checked at the
// start of the test.
ImportPatch open_patch("advapi32.dll", "RegOpenKeyExA", reinterpret_cast<const void*>(&open_key));
ImportPatch query_patch("advapi32.dll", "RegQueryValueExA",
                        reinterpret_cast<const void*>(&query_value));
ImportPatch close_patch("advapi32.dll", "RegCloseKey", reinterpret_cast<const void*>(&close_key));

// The value's four bytes in the machine's own order, as registry DWORD data is held. dword(2) +
// dword(0) makes eight bytes for the oversized cases.
std::string dword(DWORD value) {
    return std::string(reinterpret_cast<const char*>(&value), sizeof value);
}

TEST(ScaleSettingRegistry, OnlyAFourByteDwordCountsAsASetting) {
    ASSERT_TRUE(open_patch.found() && query_patch.found() && close_patch.found());
    // A setting is present only when both calls succeed and the value is REG_DWORD of exactly four
    // bytes. A large value is still reported as present; refusing it is left to the rule that uses
    // it.
    const struct {
        const char* what;
        LONG open_result, query_result;
        DWORD type;
        std::string data;
        bool present;
        uint32_t value;
    } cases[] = {
        {"0", ERROR_SUCCESS, ERROR_SUCCESS, REG_DWORD, dword(0), true, 0},
        {"3", ERROR_SUCCESS, ERROR_SUCCESS, REG_DWORD, dword(3), true, 3},
        {"a large number, for the rule to refuse", ERROR_SUCCESS, ERROR_SUCCESS, REG_DWORD,
         dword(0x12345678), true, 0x12345678},
        {"no key", ERROR_FILE_NOT_FOUND, ERROR_SUCCESS, REG_DWORD, dword(2), false, 0},
        {"no value", ERROR_SUCCESS, ERROR_FILE_NOT_FOUND, REG_DWORD, dword(2), false, 0},
        {"access denied", ERROR_ACCESS_DENIED, ERROR_SUCCESS, REG_DWORD, dword(2), false, 0},
        {"a string", ERROR_SUCCESS, ERROR_SUCCESS, REG_SZ, std::string("2\0", 2), false, 0},
        {"a four-byte string", ERROR_SUCCESS, ERROR_SUCCESS, REG_SZ, std::string("20\0\0", 4),
         false, 0},
        {"four binary bytes", ERROR_SUCCESS, ERROR_SUCCESS, REG_BINARY, dword(2), false, 0},
        {"a big-endian dword", ERROR_SUCCESS, ERROR_SUCCESS, REG_DWORD_BIG_ENDIAN, dword(2), false,
         0},
        {"a dword of two bytes", ERROR_SUCCESS, ERROR_SUCCESS, REG_DWORD, std::string("\2\0", 2),
         false, 0},
        {"a dword of eight bytes", ERROR_SUCCESS, ERROR_SUCCESS, REG_DWORD, dword(2) + dword(0),
         false, 0},
        {"a qword", ERROR_SUCCESS, ERROR_SUCCESS, REG_QWORD, dword(2) + dword(0), false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Fresh state for each case, so counters and recorded names from the previous case cannot
        // satisfy this one's checks.
        registry = StandInRegistry{};
        registry.open_result = c.open_result;
        registry.query_result = c.query_result;
        registry.type = c.type;
        registry.data = c.data;
        const ScaleSetting setting = read_scale_setting();
        EXPECT_EQ(setting.present, c.present);
        if (c.present) {
            // The value is compared only when present; for an absent setting it is not checked.
            EXPECT_EQ(setting.value, c.value);
        }
        EXPECT_EQ(registry.opened_root, HKEY_CURRENT_USER);
        EXPECT_EQ(registry.opened_path, "Software\\zafimu");
        EXPECT_EQ(registry.opened_access, REGSAM(KEY_QUERY_VALUE)) << "asks for more than reading";
        // After a failed open the reader has no key to query, so the value name is checked only
        // when the open succeeded.
        if (c.open_result == ERROR_SUCCESS) {
            EXPECT_EQ(registry.value_name, "Scale");
        }
        // Equal counts also catch a close after a failed open, since that open is not counted.
        EXPECT_EQ(registry.closes, registry.opens) << "an opened key was not closed";
    }
}

} // namespace
