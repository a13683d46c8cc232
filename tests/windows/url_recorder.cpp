// Stand-in handler for web addresses in a test's Wine prefix: appends its first argument as one
// line to url_recorder.log beside itself, so a test can count how often an address was opened.
#include <windows.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    char log_path[MAX_PATH + 16] = {};
    const DWORD length = GetModuleFileNameA(nullptr, log_path, MAX_PATH);
    char* extension = std::strrchr(log_path, '.');
    if (length == 0 || !extension)
        return 1;
    std::strcpy(extension, ".log");
    std::FILE* log = std::fopen(log_path, "a");
    if (!log)
        return 1;
    std::fprintf(log, "%s\n", argc > 1 ? argv[1] : "");
    std::fclose(log);
    return 0;
}
