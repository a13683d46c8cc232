// The fault guard: a processor fault in plain code, in a window procedure during creation and in
// one reached through the message loop runs the clean-up step and ends the process with a
// non-zero code. The test runs itself as a child for each case.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "windows/fault_guard.h"

namespace {

const char* marker_path() {
    return "fault-guard-cleanup.txt";
}

void write_marker() {
    if (FILE* marker = std::fopen(marker_path(), "w")) {
        std::fputs("cleaned up\n", marker);
        std::fclose(marker);
    }
}

void fault() {
    volatile int* nowhere = nullptr;
    *nowhere = 1;
}

LRESULT CALLBACK faulting_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_CREATE) {
        auto* creation = reinterpret_cast<CREATESTRUCTA*>(lparam);
        if (std::strcmp(static_cast<const char*>(creation->lpCreateParams), "create") == 0)
            fault();
    }
    if (message == WM_USER)
        fault();
    return DefWindowProcA(window, message, wparam, lparam);
}

int run_case(const char* name) {
    install_fault_guard(write_marker);
    if (std::strcmp(name, "plain") == 0) {
        fault();
        return 0;
    }
    WNDCLASSA window_class = {};
    window_class.lpfnWndProc = faulting_proc;
    window_class.hInstance = GetModuleHandleA(nullptr);
    window_class.lpszClassName = "FaultGuardTest";
    RegisterClassA(&window_class);
    HWND window = CreateWindowExA(0, "FaultGuardTest", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                  window_class.hInstance, const_cast<char*>(name));
    PostMessageA(window, WM_USER, 0, 0);
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0)
        DispatchMessageA(&message);
    return 0;
}

// Runs this program with a case name; true when it ended non-zero after the clean-up.
bool child_faults_cleanly(const char* name) {
    DeleteFileA(marker_path());
    char program[MAX_PATH];
    GetModuleFileNameA(nullptr, program, MAX_PATH);
    char command[MAX_PATH + 32];
    std::snprintf(command, sizeof command, "\"%s\" %s", program, name);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(nullptr, command, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process))
        return false;
    WaitForSingleObject(process.hProcess, 20000);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    bool cleaned = GetFileAttributesA(marker_path()) != INVALID_FILE_ATTRIBUTES;
    std::printf("%-8s exit code 0x%08lx, clean-up %s\n", name, static_cast<unsigned long>(code),
                cleaned ? "ran" : "did not run");
    return code != 0 && code != STILL_ACTIVE && cleaned;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2)
        return run_case(argv[1]);
    bool all = true;
    for (const char* name : {"plain", "create", "message"})
        all = child_faults_cleanly(name) && all;
    DeleteFileA(marker_path());
    return all ? 0 : 1;
}
