// The settings dialog: a minimal dialog procedure until the about box is built.
#include "shell/settings_dialog.h"

#include "shell/shell_state.h"

namespace {

constexpr WORD settings_dialog_id = 2003;

// WM_INITDIALOG returns 1 so the system gives focus to the default control; any other message not
// handled below returns 0 for default processing.
INT_PTR CALLBACK settings_dialog_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    if (message == WM_INITDIALOG)
        return 1;
    // OK or Cancel ends the modal loop, and that button's id becomes the value DialogBoxParamA
    // returns.
    if (message == WM_COMMAND && (LOWORD(wparam) == IDOK || LOWORD(wparam) == IDCANCEL)) {
        EndDialog(dialog, LOWORD(wparam));
        return 1;
    }
    return 0;
}

} // namespace

int32_t show_settings_dialog(HWND owner) {
    return static_cast<int32_t>(DialogBoxParamA(the_shell().instance,
                                                MAKEINTRESOURCEA(settings_dialog_id), owner,
                                                settings_dialog_proc, 0));
}
