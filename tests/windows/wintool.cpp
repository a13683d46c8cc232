// Test tool for the Wine tests: finds the running full-screen saver and reports or pokes it.
//   wintool find            key=value lines of facts about the saver window; exit 1 if none
//   wintool post MESSAGE    posts MESSAGE (decimal) with wParam and lParam 0 to the saver window
//   wintool desktop         prints the desktop window's handle in decimal
//   wintool saverstate      prints the system's screen-saver-running state (0 or 1)
//   wintool sendregistered NAME  sends the registered window message NAME to the saver window
//                           and prints the result
//   wintool resources       the saver's process: "handles=N gdi=N user=N" as the system counts
//                           them (Wine counts handles; it may report 0 for GDI and USER objects)
//   wintool run MS LINE     starts LINE as a process command line, waits up to MS milliseconds
//                           and prints its 32-bit exit code (or "running") and whether a window
//                           of the saver's class appeared meanwhile
//   wintool monitors        the screen's metrics and one line per monitor: left,top,right,bottom
//                           and whether it is the primary one
//   wintool mode W H        changes the display mode to W x H as a game does
//                           (ChangeDisplaySettingsA) and prints its result (0: done)
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

HWND find_saver() {
    return FindWindowA("WindowsScreenSaverClass", "Screen Saver");
}

int report(HWND window) {
    char class_name[128] = "";
    char title[128] = "";
    GetClassNameA(window, class_name, sizeof class_name);
    GetWindowTextA(window, title, sizeof title);
    RECT rect = {0, 0, 0, 0};
    GetWindowRect(window, &rect);
    CURSORINFO cursor = {};
    cursor.cbSize = sizeof cursor;
    GetCursorInfo(&cursor);
    std::printf("hwnd=%lu\nclass=%s\ntitle=%s\nstyle=0x%08lx\nexstyle=0x%08lx\n"
                "rect=%ld,%ld,%ld,%ld\nforeground=%d\ncursor_handle=%lu\ncursor_showing=%d\n",
                static_cast<unsigned long>(reinterpret_cast<uintptr_t>(window)), class_name, title,
                static_cast<unsigned long>(GetWindowLongA(window, GWL_STYLE)),
                static_cast<unsigned long>(GetWindowLongA(window, GWL_EXSTYLE)), rect.left,
                rect.top, rect.right, rect.bottom, GetForegroundWindow() == window ? 1 : 0,
                static_cast<unsigned long>(reinterpret_cast<uintptr_t>(cursor.hCursor)),
                (cursor.flags & CURSOR_SHOWING) ? 1 : 0);
    return 0;
}

int report_resources(HWND window) {
    DWORD process_id = 0;
    GetWindowThreadProcessId(window, &process_id);
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, process_id);
    if (!process)
        return 1;
    DWORD handles = 0;
    GetProcessHandleCount(process, &handles);
    std::printf("handles=%lu gdi=%lu user=%lu\n", static_cast<unsigned long>(handles),
                static_cast<unsigned long>(GetGuiResources(process, GR_GDIOBJECTS)),
                static_cast<unsigned long>(GetGuiResources(process, GR_USEROBJECTS)));
    CloseHandle(process);
    return 0;
}

int run(DWORD wait_ms, char* command_line) {
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(nullptr, command_line, nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        std::printf("start-failed=%lu\n", static_cast<unsigned long>(GetLastError()));
        return 1;
    }
    bool window_seen = false;
    DWORD start = GetTickCount();
    DWORD waited = WAIT_TIMEOUT;
    while (waited == WAIT_TIMEOUT && GetTickCount() - start < wait_ms) {
        if (FindWindowA("WindowsScreenSaverClass", nullptr))
            window_seen = true;
        waited = WaitForSingleObject(process.hProcess, 5);
    }
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    if (waited == WAIT_TIMEOUT || code == STILL_ACTIVE)
        std::printf("exit=running window_seen=%d\n", window_seen ? 1 : 0);
    else
        std::printf("exit=0x%08lx window_seen=%d\n", static_cast<unsigned long>(code),
                    window_seen ? 1 : 0);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    return 0;
}

BOOL CALLBACK print_monitor(HMONITOR monitor, HDC, LPRECT, LPARAM) {
    MONITORINFO info = {};
    info.cbSize = sizeof info;
    if (GetMonitorInfoA(monitor, &info))
        std::printf("monitor=%ld,%ld,%ld,%ld primary=%d\n", info.rcMonitor.left, info.rcMonitor.top,
                    info.rcMonitor.right, info.rcMonitor.bottom,
                    (info.dwFlags & MONITORINFOF_PRIMARY) ? 1 : 0);
    return TRUE;
}

int monitors() {
    std::printf("screen=%d,%d virtual=%d,%d,%d,%d\n", GetSystemMetrics(SM_CXSCREEN),
                GetSystemMetrics(SM_CYSCREEN), GetSystemMetrics(SM_XVIRTUALSCREEN),
                GetSystemMetrics(SM_YVIRTUALSCREEN), GetSystemMetrics(SM_CXVIRTUALSCREEN),
                GetSystemMetrics(SM_CYVIRTUALSCREEN));
    return EnumDisplayMonitors(nullptr, nullptr, print_monitor, 0) ? 0 : 1;
}

int change_mode(DWORD width, DWORD height) {
    DEVMODEA mode = {};
    mode.dmSize = sizeof mode;
    mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
    mode.dmPelsWidth = width;
    mode.dmPelsHeight = height;
    const LONG result = ChangeDisplaySettingsA(&mode, 0);
    std::printf("%ld\n", result);
    return result == DISP_CHANGE_SUCCESSFUL ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "find") == 0) {
        HWND window = find_saver();
        return window ? report(window) : 1;
    }
    if (argc >= 3 && std::strcmp(argv[1], "post") == 0) {
        HWND window = find_saver();
        if (!window)
            return 1;
        UINT message = static_cast<UINT>(std::strtoul(argv[2], nullptr, 10));
        return PostMessageA(window, message, 0, 0) ? 0 : 1;
    }
    if (argc >= 2 && std::strcmp(argv[1], "desktop") == 0) {
        std::printf("%lu\n",
                    static_cast<unsigned long>(reinterpret_cast<uintptr_t>(GetDesktopWindow())));
        return 0;
    }
    if (argc >= 2 && std::strcmp(argv[1], "saverstate") == 0) {
        BOOL running = FALSE;
        if (!SystemParametersInfoA(SPI_GETSCREENSAVERRUNNING, 0, &running, 0))
            return 1;
        std::printf("%d\n", running ? 1 : 0);
        return 0;
    }
    if (argc >= 3 && std::strcmp(argv[1], "sendregistered") == 0) {
        HWND window = find_saver();
        if (!window)
            return 1;
        DWORD_PTR result = 0;
        if (!SendMessageTimeoutA(window, RegisterWindowMessageA(argv[2]), 0, 0, SMTO_NORMAL, 5000,
                                 &result))
            return 1;
        std::printf("%lu\n", static_cast<unsigned long>(result));
        return 0;
    }
    if (argc >= 2 && std::strcmp(argv[1], "resources") == 0) {
        HWND window = find_saver();
        return window ? report_resources(window) : 1;
    }
    if (argc >= 4 && std::strcmp(argv[1], "run") == 0)
        return run(static_cast<DWORD>(std::strtoul(argv[2], nullptr, 10)), argv[3]);
    if (argc >= 2 && std::strcmp(argv[1], "monitors") == 0)
        return monitors();
    if (argc >= 4 && std::strcmp(argv[1], "mode") == 0)
        return change_mode(static_cast<DWORD>(std::strtoul(argv[2], nullptr, 10)),
                           static_cast<DWORD>(std::strtoul(argv[3], nullptr, 10)));
    std::fprintf(stderr, "usage: wintool find | post MESSAGE | desktop | saverstate | "
                         "sendregistered NAME | resources | run MS LINE | monitors | mode W H\n");
    return 2;
}
