// The shell's one state record, and the owner lookup that the settings and password modes share.
#include "windows/shell_state.h"

#include "windows/command_line.h"

namespace {
ShellState shell_state;
}

ShellState& the_shell() {
    return shell_state;
}

HWND owner_from_handle_text(const char* handle_text) {
    HWND owner = handle_text ? window_from_handle(parse_window_handle(handle_text)) : nullptr;
    if (!owner || !IsWindow(owner))
        owner = GetForegroundWindow();
    return owner;
}
