// Stand-in for the system's password libraries in the Wine tests. As PASSWORD.CPL it exports
// VerifyScreenSavePwd, whose answers come from password-script.txt in the system directory; as
// MPR.DLL it exports PwdChangePasswordA. Every call is logged to password-log.txt there.
// Script lines: "ANSWER HOLD_MS CLOSE_AFTER": the answer to return, how long to keep the prompt
// open (pumping messages, as a modal dialog does), and 1 to post WM_CLOSE to the owner just
// before returning. A copy loaded from anywhere but the system directory logs "planted".
#include <windows.h>

#include <cstdio>
#include <cstring>

namespace {

HMODULE this_module = nullptr;

void system_file(char* path, const char* name) {
    UINT length = GetSystemDirectoryA(path, MAX_PATH);
    std::snprintf(path + length, MAX_PATH - length, "\\%s", name);
}

void log_line(const char* text) {
    char path[MAX_PATH];
    system_file(path, "password-log.txt");
    if (FILE* log = std::fopen(path, "a")) {
        std::fprintf(log, "%s\n", text);
        std::fclose(log);
    }
}

bool loaded_from_system_directory() {
    char own[MAX_PATH] = "";
    char system[MAX_PATH] = "";
    GetModuleFileNameA(this_module, own, MAX_PATH);
    UINT length = GetSystemDirectoryA(system, MAX_PATH);
    return _strnicmp(own, system, length) == 0 && own[length] == '\\';
}

// The script's line for call number `call` (0 based); the last line repeats.
void script_line(int call, int& answer, int& hold_ms, int& close_after) {
    answer = 0;
    hold_ms = 0;
    close_after = 0;
    char path[MAX_PATH];
    system_file(path, "password-script.txt");
    FILE* script = std::fopen(path, "r");
    if (!script)
        return;
    char line[128];
    for (int i = 0; i <= call && std::fgets(line, sizeof line, script); ++i)
        std::sscanf(line, "%d %d %d", &answer, &hold_ms, &close_after);
    std::fclose(script);
}

void pump_messages_for(DWORD milliseconds) {
    DWORD start = GetTickCount();
    while (GetTickCount() - start < milliseconds) {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        Sleep(10);
    }
}

int calls = 0;

} // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH)
        this_module = instance;
    return TRUE;
}

extern "C" __declspec(dllexport) BOOL WINAPI VerifyScreenSavePwd(HWND owner) {
    if (!loaded_from_system_directory()) {
        log_line("planted");
        return TRUE;
    }
    int answer, hold_ms, close_after;
    script_line(calls++, answer, hold_ms, close_after);
    BOOL running = FALSE;
    SystemParametersInfoA(SPI_GETSCREENSAVERRUNNING, 0, &running, 0);
    char text[128];
    std::snprintf(text, sizeof text, "verify owner=%lu running=%d answer=%d",
                  static_cast<unsigned long>(reinterpret_cast<uintptr_t>(owner)), running ? 1 : 0,
                  answer);
    log_line(text);
    pump_messages_for(static_cast<DWORD>(hold_ms));
    if (close_after)
        PostMessageA(owner, WM_CLOSE, 0, 0);
    return answer;
}

extern "C" __declspec(dllexport) DWORD WINAPI
    PwdChangePasswordA(LPCSTR name, HWND owner, DWORD reserved1, DWORD reserved2) {
    char text[160];
    std::snprintf(text, sizeof text, "change name=%s owner=%lu reserved=%lu,%lu", name,
                  static_cast<unsigned long>(reinterpret_cast<uintptr_t>(owner)),
                  static_cast<unsigned long>(reserved1), static_cast<unsigned long>(reserved2));
    log_line(text);
    return 0;
}
