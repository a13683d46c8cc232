// The saver's entry and mode dispatch; see saver_entry.h.
#include "windows/saver_entry.h"

#include "windows/command_line.h"
#include "windows/fault_guard.h"
#include "windows/password_hooks.h"
#include "windows/saver_window.h"
#include "windows/settings_dialog.h"
#include "windows/shell_state.h"

namespace {

// Steps by character in the ANSI code page, so skip_program_path never splits a double-byte
// character of the program path.
const char* next_system_character(const char* character) {
    return CharNextA(character);
}

bool running_on_win9x() {
    OSVERSIONINFOA version = {};
    version.dwOSVersionInfoSize = sizeof version;
    // The deprecation of GetVersionExA concerns version numbers; the platform id is what we need.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    BOOL known = GetVersionExA(&version);
#pragma GCC diagnostic pop
    // The 95/98/Me family reports VER_PLATFORM_WIN32_WINDOWS, and a failed call counts as not that
    // family.
    return known && version.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS;
}

// A plain function of no arguments for the fault guard; on other platforms set_saver_running does
// nothing.
void switch_saver_running_off() {
    set_saver_running(false);
}

} // namespace

// Five DWORD fields and a 128-character service-pack string: 5 × 4 + 128 = 148 bytes.
static_assert(sizeof(OSVERSIONINFOA) == 148, "the version record the platform expects");

void saver_entry() {
    const char* arguments = skip_program_path(GetCommandLineA(), next_system_character);
    int32_t result = saver_main(GetModuleHandleA(nullptr), arguments);
    ExitProcess(static_cast<UINT>(result));
}

int32_t saver_main(HINSTANCE instance, const char* arguments) {
    ShellState& shell = the_shell();
    shell.instance = instance;
    // Set before anything reads it: decide_mode takes it as an argument, and set_saver_running and
    // the password calls test it.
    shell.is_win9x = running_on_win9x();
    install_fault_guard(switch_saver_running_off);

    ModeRequest request = decide_mode(arguments, shell.is_win9x);
    switch (request.mode) {
    case SaverMode::settings_without_owner:
        return show_settings_dialog(nullptr);
    case SaverMode::settings:
        return show_settings_dialog(owner_from_handle_text(request.handle_text));
    case SaverMode::password_change:
        return change_password(request.handle_text);
    case SaverMode::preview:
        return start_preview(request.handle_text);
    case SaverMode::full_screen:
        return run_saver(nullptr);
    // A refused request, or any mode value the switch does not name, ends with refused_exit_code.
    case SaverMode::refused:
        break;
    }
    return refused_exit_code;
}

int32_t start_preview(const char* handle_text) {
    HWND parent = window_from_handle(parse_window_handle(handle_text));
    // A null handle, or one that names no live window, is refused.
    if (!parent || !IsWindow(parent))
        return refused_exit_code;
    return run_saver(parent);
}

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    saver_entry();
}
