// Loading libraries from the system directory only, by full path, so that a file of the same
// name planted in the search path cannot stand in for them.
#pragma once

#include <windows.h>

// The full path of a file in the system directory; an empty text when it does not fit.
struct SystemPath {
    char text[MAX_PATH];
};
SystemPath system_library_path(const char* file_name);

// LoadLibraryA of the file in the system directory; null when it is missing or does not load.
HMODULE load_system_library(const char* file_name);
