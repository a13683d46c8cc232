// The shell's one state record.
#include "shell/shell_state.h"

namespace {
ShellState shell_state;
}

ShellState& the_shell() {
    return shell_state;
}
