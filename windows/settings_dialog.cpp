// The settings mode: the saver has no settings, so it shows an about box (dialog resource
// SETTINGS_DIALOG_ID) whose one button of its own opens the maker's home page.
#include "windows/settings_dialog.h"

#include <shellapi.h>

#include "assets/resource_ids.h"
#include "windows/cp932_text.h"
#include "windows/shell_state.h"

namespace {

// "ヌフェル・%s" in code page 932; the dot is the katakana middle dot.
constexpr char caption_format[] = "\x83\x6B\x83\x74\x83\x46\x83\x8B\x81\x45%s";
// What takes the place of %s in the caption: nothing.
constexpr char caption_suffix[] = "";

#ifndef _WIN64
static_assert(sizeof(SHELLEXECUTEINFOA) == 60, "the record ShellExecuteExA expects");
#endif

// Preparation before the dialog is shown; this saver has none.
int32_t settings_dialog_hook(HINSTANCE) {
    return 1;
}

void set_caption(HWND dialog) {
    char caption[cp932_text_capacity];
    wsprintfA(caption, caption_format, caption_suffix);
    set_window_text_cp932(dialog, caption, !the_shell().is_win9x);
}

// Opens the address with whatever handler the system has for it, without waiting for it. The
// result is not looked at: whatever the system shows on failure is all the user sees.
void open_home_page(HWND dialog) {
    SHELLEXECUTEINFOA execute = {};
    execute.cbSize = sizeof execute;
    execute.hwnd = dialog;
    execute.lpFile = HOME_PAGE_ADDRESS;
    execute.nShow = SW_SHOWNORMAL;
    ShellExecuteExA(&execute);
}

INT_PTR on_command(HWND dialog, WORD command) {
    switch (command) {
    case IDOK:
    case IDCANCEL: // Esc, the close box and Alt+F4 arrive as IDCANCEL
        EndDialog(dialog, command);
        return 1;
    case CONNECT_BUTTON_ID:
        open_home_page(dialog);
        return 0;
    default:
        return 0;
    }
}

INT_PTR CALLBACK settings_dialog_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        set_caption(dialog);
        return 1; // the focus goes to the first tab stop, the OK button
    case WM_COMMAND:
        return on_command(dialog, LOWORD(wparam));
    default:
        return 0;
    }
}

} // namespace

int32_t show_settings_dialog(HWND owner) {
    const ShellState& shell = the_shell();
    settings_dialog_hook(shell.instance);
    INT_PTR result;
    if (shell.is_win9x) {
        result = DialogBoxParamA(shell.instance, MAKEINTRESOURCEA(SETTINGS_DIALOG_ID), owner,
                                 settings_dialog_proc, 0);
    } else {
        // A UTF-16 dialog keeps the Japanese caption and control texts intact on systems whose
        // code page is not 932; an 8-bit dialog would pass them through that code page.
        result = DialogBoxParamW(shell.instance, MAKEINTRESOURCEW(SETTINGS_DIALOG_ID), owner,
                                 settings_dialog_proc, 0);
    }
    return static_cast<int32_t>(result);
}
