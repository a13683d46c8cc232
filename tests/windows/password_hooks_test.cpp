// The Windows 95/98/Me password hooks with the registry, the system libraries and the system's
// screen-saver-running switch replaced in the program's import table: how each shape of the
// "ScreenSaveUsePassword" value (shorter than four bytes among them) turns protection on or off,
// and whose owner the password change is given for valid and invalid window handles.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "import_patch.h"
#include "windows/password_hooks.h"
#include "windows/shell_state.h"

namespace {

// Every faked registry, library and switch call appends one entry here, in order. Each step clears
// it and then compares the whole vector, so an extra, missing or reordered call fails.
std::vector<std::string> calls;
// Set from each case before load_password_verifier runs. When false, query_value reports the value
// as absent.
bool value_exists = false;
std::vector<BYTE> value_data;
// open_key hands out this handle. query_value answers only for it, so a query on any other key
// gets ERROR_FILE_NOT_FOUND.
const HKEY desktop_key = reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x5150));

// Compares case-insensitively with _stricmp, so "...\system\password.cpl" matches "\PASSWORD.CPL".
// A text shorter than the ending is false rather than an out-of-range read.
bool ends_with(const std::string& text, const char* end) {
    const size_t length = std::strlen(end);
    return text.size() >= length && _stricmp(text.c_str() + text.size() - length, end) == 0;
}

// Logs only HKCU by name and any other root as "?\", so the expected "open HKCU\Control
// Panel\Desktop" checks both root and subkey. Always succeeds with desktop_key.
LONG WINAPI open_key(HKEY root, LPCSTR name, PHKEY opened) {
    calls.push_back(std::string("open ") + (root == HKEY_CURRENT_USER ? "HKCU\\" : "?\\") + name);
    *opened = desktop_key;
    return ERROR_SUCCESS;
}

// As the system answers: too small a buffer gets ERROR_MORE_DATA, a fitting one the data.
LONG WINAPI query_value(HKEY key, LPCSTR name, LPDWORD, LPDWORD, LPBYTE data, LPDWORD size) {
    // The type argument is ignored and never written. With a buffer smaller than the value, for
    // example five bytes against anything shorter, only the needed size comes back. That is how
    // the five-byte case ends with protection off.
    calls.push_back(std::string("query ") + name);
    if (key != desktop_key || !value_exists)
        return ERROR_FILE_NOT_FOUND;
    const DWORD length = static_cast<DWORD>(value_data.size());
    if (*size < length) {
        *size = length;
        return ERROR_MORE_DATA;
    }
    // Only the value's own bytes are written. For the one-byte cases the rest of the caller's
    // buffer keeps whatever it held.
    std::copy(value_data.begin(), value_data.end(), data);
    *size = length;
    return ERROR_SUCCESS;
}

// Logged unconditionally, so every expected sequence ends with "close", even when no value exists.
LONG WINAPI close_key(HKEY) {
    calls.push_back("close");
    return ERROR_SUCCESS;
}

// Only SPI_SETSCREENSAVERRUNNING is logged, as "running 1" on load and "running 0" on unload. Any
// other action succeeds silently.
BOOL WINAPI switch_parameter(UINT action, UINT value, PVOID, UINT) {
    if (action == SPI_SETSCREENSAVERRUNNING)
        calls.push_back("running " + std::to_string(value));
    return TRUE;
}

// The test only checks that password_verifier becomes non-null, so this answer is never exercised
// here.
BOOL WINAPI verify(HWND) {
    return TRUE;
}

// One record per PwdChangePasswordA call, holding every argument so the owner and both reserved
// words can be checked.
struct PasswordChange {
    std::string name;
    HWND owner;
    DWORD reserved1, reserved2;
};
std::vector<PasswordChange> changes;

// The name is copied into a std::string, so the record stays valid after the caller's string goes
// away.
DWORD WINAPI change(LPCSTR name, HWND owner, DWORD reserved1, DWORD reserved2) {
    changes.push_back({name, owner, reserved1, reserved2});
    return 0;
}

// Declared ahead because the patches below need these addresses, while the definitions call back
// through those patches.
HMODULE WINAPI load_library(LPCSTR name);
FARPROC WINAPI find_function(HMODULE module, LPCSTR name);
BOOL WINAPI free_library(HMODULE module);

// The system's libraries answer with this program and the stand-ins above.
const HMODULE stand_in_library = GetModuleHandleW(nullptr);
// Namespace-scope patches live for the whole program and are shared by both tests. Each test
// asserts found() before relying on them.
ImportPatch load_library_patch("kernel32.dll", "LoadLibraryA",
                               reinterpret_cast<const void*>(&load_library));
ImportPatch find_function_patch("kernel32.dll", "GetProcAddress",
                                reinterpret_cast<const void*>(&find_function));
ImportPatch free_library_patch("kernel32.dll", "FreeLibrary",
                               reinterpret_cast<const void*>(&free_library));

// Matching includes the backslash, so only a file named exactly PASSWORD.CPL or MPR.DLL is caught.
// library + 1 drops that backslash from the log, giving "load PASSWORD.CPL". Any other name goes
// to kernel32's LoadLibraryA.
HMODULE WINAPI load_library(LPCSTR name) {
    for (const char* library : {"\\PASSWORD.CPL", "\\MPR.DLL"}) {
        if (ends_with(name, library)) {
            calls.push_back(std::string("load ") + (library + 1));
            return stand_in_library;
        }
    }
    return load_library_patch.original<decltype(&LoadLibraryA)>()(name);
}

FARPROC WINAPI find_function(HMODULE module, LPCSTR name) {
    // GetProcAddress also accepts ordinals, whose high word is zero. Building a std::string from
    // one would read an address as text, so only named lookups on stand_in_library are answered
    // here.
    if (module == stand_in_library && HIWORD(reinterpret_cast<ULONG_PTR>(name)) != 0) {
        if (std::string(name) == "VerifyScreenSavePwd")
            return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&verify));
        if (std::string(name) == "PwdChangePasswordA")
            return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&change));
    }
    return find_function_patch.original<decltype(&GetProcAddress)>()(module, name);
}

// Only the handle load_library returned is logged as "free" and not passed on. Every other module
// is really freed.
BOOL WINAPI free_library(HMODULE module) {
    if (module == stand_in_library) {
        calls.push_back("free");
        return TRUE;
    }
    return free_library_patch.original<decltype(&FreeLibrary)>()(module);
}

TEST(PasswordHooks, EachShapeOfTheRegistryValueTurnsProtectionOnOrOff) {
    // These patches are local, so registry and switch calls are redirected only inside this test.
    const ImportPatch registry[] = {
        {"advapi32.dll", "RegOpenKeyA", reinterpret_cast<const void*>(&open_key)},
        {"advapi32.dll", "RegQueryValueExA", reinterpret_cast<const void*>(&query_value)},
        {"advapi32.dll", "RegCloseKey", reinterpret_cast<const void*>(&close_key)},
        {"user32.dll", "SystemParametersInfoA", reinterpret_cast<const void*>(&switch_parameter)},
    };
    // Without a patch the calls would go to the real registry, and the call log would be
    // meaningless.
    for (const ImportPatch& patch : registry)
        ASSERT_TRUE(patch.found());
    ASSERT_TRUE(load_library_patch.found() && find_function_patch.found() &&
                free_library_patch.found());

    // Each case gives the value's presence, its bytes and whether protection must end up on.
    const struct {
        const char* what;
        bool exists;
        std::vector<BYTE> data;
        bool on;
    } cases[] = {
        {"no value", false, {}, false},
        {"one byte 1", true, {1}, true},
        {"one byte 0", true, {0}, false},
        {"the text \"0\" (its first byte is 0x30)", true, {'0', 0}, true},
        {"three bytes, the last one set", true, {0, 0, 1}, true},
        {"four bytes 0", true, {0, 0, 0, 0}, false},
        {"four bytes, the top one set", true, {0, 0, 0, 1}, true},
        {"five bytes (longer than four: the query fails)", true, {1, 0, 0, 0, 0}, false},
    };
    // Every case opens the key and queries the value first, whatever the value turns out to be.
    const std::vector<std::string> opened = {"open HKCU\\Control Panel\\Desktop",
                                             "query ScreenSaveUsePassword"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The shell state is reset so a verifier from the previous case cannot carry over.
        // is_win9x selects the 9x password path.
        ShellState& shell = the_shell();
        shell = ShellState{};
        shell.is_win9x = true;
        value_exists = c.exists;
        value_data = c.data;
        calls.clear();
        load_password_verifier();
        std::vector<std::string> expected = opened;
        // When on, the library load and "running 1" must come between the query and the close.
        if (c.on) {
            expected.push_back("load PASSWORD.CPL");
            expected.push_back("running 1");
        }
        expected.push_back("close");
        EXPECT_EQ(calls, expected);
        EXPECT_EQ(shell.password_verifier != nullptr, c.on);

        calls.clear();
        // After an off case unloading logs nothing. After an on case it logs "free" then "running
        // 0", and both pointers are cleared.
        unload_password_verifier();
        const std::vector<std::string> unloaded =
            c.on ? std::vector<std::string>{"free", "running 0"} : std::vector<std::string>{};
        EXPECT_EQ(calls, unloaded);
        EXPECT_EQ(shell.password_verifier, nullptr);
        EXPECT_EQ(shell.password_module, nullptr);
    }
    // Leaves a clean shell for the tests that follow.
    the_shell() = ShellState{};
}

// Needs only the library patches: the change path touches neither the registry nor the running
// switch.
TEST(PasswordHooks, ThePasswordChangeIsOwnedByAValidWindowElseByTheForegroundWindow) {
    ASSERT_TRUE(load_library_patch.found() && find_function_patch.found() &&
                free_library_patch.found());
    // own is a live window. gone is created and destroyed, so its number names no window.
    HWND own = CreateWindowExA(0, "STATIC", "owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                               GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(own, nullptr);
    HWND gone = CreateWindowExA(0, "STATIC", "gone", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
    DestroyWindow(gone);
    // Turns a handle into decimal digits, the form the change_password text is written in.
    auto decimal = [](HWND window) {
        return std::to_string(static_cast<unsigned long>(reinterpret_cast<ULONG_PTR>(window)));
    };
    // Read once, as the owner expected for every text that does not name a live window.
    const HWND foreground = GetForegroundWindow();
    // " trailing" still yields own. An empty text, "0", "x12" and a destroyed handle all fall back
    // to the foreground window.
    const struct {
        std::string text;
        HWND owner;
    } cases[] = {
        {decimal(own), own},         {decimal(own) + " trailing", own},
        {decimal(gone), foreground}, // not a window (any more)
        {"0", foreground},           {"", foreground},
        {"x12", foreground},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("'" + c.text + "'");
        the_shell() = ShellState{};
        the_shell().is_win9x = true;
        calls.clear();
        changes.clear();
        EXPECT_EQ(change_password(c.text.c_str()), 0);
        ASSERT_EQ(changes.size(), 1u);
        // Each call must pass "SCRSAVE" and zero for both reserved words.
        EXPECT_EQ(changes[0].name, "SCRSAVE");
        EXPECT_EQ(changes[0].owner, c.owner);
        EXPECT_EQ(changes[0].reserved1, 0u);
        EXPECT_EQ(changes[0].reserved2, 0u);
        // MPR.DLL is loaded and freed exactly once per call, with no PASSWORD.CPL load and no
        // running switch.
        EXPECT_EQ(calls, (std::vector<std::string>{"load MPR.DLL", "free"}));
    }
    the_shell() = ShellState{};
    // own outlives the loop because two cases pass its handle.
    DestroyWindow(own);
}

} // namespace
