// The Windows 95/98/Me password hooks; see password_hooks.h.
#include "windows/password_hooks.h"

#include "windows/dismissal_rules.h"
#include "windows/shell_state.h"
#include "windows/system_library.h"

namespace {

constexpr char desktop_key[] = "Control Panel\\Desktop";
constexpr char use_password_value[] = "ScreenSaveUsePassword";
constexpr char verifier_library[] = "PASSWORD.CPL";
constexpr char verifier_export[] = "VerifyScreenSavePwd";
constexpr char change_library[] = "MPR.DLL";
constexpr char change_export[] = "PwdChangePasswordA";
constexpr char password_name[] = "SCRSAVE";

using PasswordChanger = DWORD(WINAPI*)(LPCSTR name, HWND owner, DWORD reserved1, DWORD reserved2);

// Up to four bytes of the value, whatever its type, are read as a little-endian number, and any
// nonzero byte turns protection on. A failed read counts as off, and so does data longer than four
// bytes.
bool password_protection_on(HKEY desktop) {
    // Shorter data fills only the first bytes; the rest stays zero.
    BYTE data[4] = {0, 0, 0, 0};
    DWORD size = sizeof data;
    if (RegQueryValueExA(desktop, use_password_value, nullptr, nullptr, data, &size) !=
        ERROR_SUCCESS)
        return false;
    uint32_t value = static_cast<uint32_t>(data[0]) | static_cast<uint32_t>(data[1]) << 8 |
                     static_cast<uint32_t>(data[2]) << 16 | static_cast<uint32_t>(data[3]) << 24;
    return value != 0;
}

} // namespace

void set_saver_running(bool on) {
    if (!the_shell().is_win9x)
        return;
    UINT previous = 0;
    SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, on ? TRUE : FALSE, &previous, 0);
}

void load_password_verifier() {
    ShellState& shell = the_shell();
    if (!shell.is_win9x)
        return;
    // A verifier already held is released first, so its module handle is never overwritten while
    // that library stays loaded.
    if (shell.password_module)
        unload_password_verifier();
    HKEY desktop = nullptr;
    if (RegOpenKeyA(HKEY_CURRENT_USER, desktop_key, &desktop) != ERROR_SUCCESS)
        return;
    if (password_protection_on(desktop)) {
        shell.password_module = load_system_library(verifier_library);
        if (shell.password_module) {
            // The running state goes on only once a verifier is in hand. A library without the
            // export is freed again, and since no verifier was set, unloading leaves the running
            // state alone.
            shell.password_verifier =
                library_function<PasswordVerifier>(shell.password_module, verifier_export);
            if (shell.password_verifier)
                set_saver_running(true);
            else
                unload_password_verifier();
        }
    }
    RegCloseKey(desktop);
}

void unload_password_verifier() {
    ShellState& shell = the_shell();
    if (!shell.is_win9x || !shell.password_module)
        return;
    FreeLibrary(shell.password_module);
    shell.password_module = nullptr;
    // Switching off only when a verifier was set pairs this with the single switch-on in
    // load_password_verifier.
    if (shell.password_verifier) {
        shell.password_verifier = nullptr;
        set_saver_running(false);
    }
}

bool confirm_close(HWND window) {
    ShellState& shell = the_shell();
    // A call while the prompt runs is refused, and once closing is allowed, later calls report
    // false.
    if (shell.password_check_running || shell.close_allowed)
        return false;
    if (!shell.password_verifier) {
        shell.close_allowed = true;
        return true;
    }
    if (within_password_pause(shell.last_check_tick, GetTickCount()))
        return shell.close_allowed;

    // Set before the prompt is sent, so a close requested while the prompt runs is refused rather
    // than prompting twice.
    shell.password_check_running = true;
    MSG dropped;
    for (int i = 0; i < 2; ++i)
        PeekMessageA(&dropped, window, WM_TIMER, WM_TIMER, PM_REMOVE | PM_NOYIELD);
    // A nonzero result from the window's WM_APP handling means the password was accepted.
    LRESULT result = SendMessageA(window, WM_APP, 0, 0);
    shell.close_allowed = result != 0;
    shell.password_check_running = false;
    if (result == 0)
        SetCursor(nullptr);
    // Taken after the prompt returns, so the pause counts from when the prompt closed.
    shell.last_check_tick = GetTickCount();
    return shell.close_allowed;
}

int32_t change_password(const char* handle_text) {
    run_password_change(owner_from_handle_text(handle_text));
    return 0;
}

// The library is loaded only for this call and freed afterwards; without the library or its
// export, nothing is shown.
void run_password_change(HWND owner) {
    HMODULE module = load_system_library(change_library);
    if (!module)
        return;
    auto change = library_function<PasswordChanger>(module, change_export);
    if (change)
        change(password_name, owner, 0, 0);
    FreeLibrary(module);
}
