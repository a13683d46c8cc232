// The process's last line of defence: a processor fault anywhere after installation runs one
// clean-up step and ends the process with a non-zero code instead of leaving the system's
// screen-saver state switched on.
#pragma once

// Installs the guard for the rest of the process. clean_up runs once, on the faulting thread,
// then the process ends with the fault's exception code (never 0) as its exit code.
void install_fault_guard(void (*clean_up)());
