// The fault guard: a processor fault in plain code, in a window procedure during creation and in
// one reached through the message loop runs the clean-up step and ends the process with a
// non-zero code. The test runs itself as a child for each case.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

#include "windows/fault_guard.h"

namespace {

// The command-line switch that makes this program a child running one faulting case.
constexpr char child_switch[] = "--fault-case";

// The file the clean-up step writes; one per case, so cases may run side by side.
std::string marker_path(const std::string& name) {
    return "fault-guard-cleanup-" + name + ".txt";
}

std::string child_marker;

void write_marker() {
    if (FILE* marker = std::fopen(child_marker.c_str(), "w")) {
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
    child_marker = marker_path(name);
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

// A fault where the case says: in plain code, during WM_CREATE, or in a posted message.
class FaultGuard : public testing::TestWithParam<const char*> {};

TEST_P(FaultGuard, RunsTheCleanUpAndEndsTheProcessWithANonZeroCode) {
    const std::string name = GetParam();
    const std::string marker = marker_path(name);
    DeleteFileA(marker.c_str());

    char program[MAX_PATH];
    GetModuleFileNameA(nullptr, program, MAX_PATH);
    std::string command = "\"" + std::string(program) + "\" " + child_switch + " " + name;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    ASSERT_TRUE(CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &startup, &process));
    WaitForSingleObject(process.hProcess, 20000);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    bool cleaned = GetFileAttributesA(marker.c_str()) != INVALID_FILE_ATTRIBUTES;
    DeleteFileA(marker.c_str());

    EXPECT_NE(code, 0u) << "the child ended with 0";
    EXPECT_NE(code, static_cast<DWORD>(STILL_ACTIVE)) << "the child did not end in 20 s";
    EXPECT_TRUE(cleaned) << "the clean-up step did not run";
}

INSTANTIATE_TEST_SUITE_P(FaultIn, FaultGuard, testing::Values("plain", "create", "message"),
                         [](const testing::TestParamInfo<const char*>& param_info) {
                             return std::string(param_info.param);
                         });

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], child_switch) == 0)
        return run_case(argv[2]);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
