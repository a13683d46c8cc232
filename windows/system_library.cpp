// Loading libraries from the system directory; see system_library.h.
#include "windows/system_library.h"

#include <cstring>

// Copies the system directory into path.text, then appends file_name behind one backslash; when
// GetSystemDirectoryA fails (0) or the result would not fit, the text is left empty instead.
SystemPath system_library_path(const char* file_name) {
    SystemPath path{};
    UINT length = GetSystemDirectoryA(path.text, MAX_PATH);
    size_t name_length = std::strlen(file_name);
    // The added 1 is for the backslash and the >= leaves room for the terminating zero.
    if (length == 0 || length + 1 + name_length >= MAX_PATH) {
        path.text[0] = '\0';
        return path;
    }
    if (path.text[length - 1] != '\\')
        path.text[length++] = '\\';
    std::memcpy(path.text + length, file_name, name_length + 1);
    return path;
}

HMODULE load_system_library(const char* file_name) {
    SystemPath path = system_library_path(file_name);
    if (path.text[0] == '\0')
        return nullptr;
    return LoadLibraryA(path.text);
}
