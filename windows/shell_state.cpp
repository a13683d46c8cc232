// The shell's one state record.
#include "windows/shell_state.h"

namespace {
ShellState shell_state;
}

ShellState& the_shell() {
    return shell_state;
}
