// The fault guard; see fault_guard.h. The toolchain has no structured exception blocks, so the
// guard is the process's top-level exception filter, which the system calls for every fault
// that no handler below it takes, on the thread that faulted.
#include "windows/fault_guard.h"

#include <windows.h>

namespace {

void (*fault_clean_up)() = nullptr;
volatile LONG fault_seen = 0;

LONG WINAPI end_process_after_fault(EXCEPTION_POINTERS* fault) {
    UINT code = fault && fault->ExceptionRecord ? fault->ExceptionRecord->ExceptionCode : 1;
    if (code == 0)
        code = 1;
    // A second fault (in the clean-up, or on another thread meanwhile) only ends the process.
    if (InterlockedExchange(&fault_seen, 1) == 0 && fault_clean_up)
        fault_clean_up();
    // Nothing else runs: library detach code could wait on a lock the fault left held.
    TerminateProcess(GetCurrentProcess(), code);
    return EXCEPTION_EXECUTE_HANDLER;
}

} // namespace

void install_fault_guard(void (*clean_up)()) {
    fault_clean_up = clean_up;
    SetUnhandledExceptionFilter(end_process_after_fault);
}
