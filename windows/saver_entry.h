// Where the saver's own code begins: the argument text of the command line picks one mode, whose
// result is the process exit code.
#pragma once

#include <windows.h>

#include <cstdint>

// Exit code of a command line that asks for nothing this saver does.
constexpr int32_t refused_exit_code = -1;

// Cuts the saver's own path off the process command line, runs saver_main and ends the process
// with its result. Never returns.
[[noreturn]] void saver_entry();

// Records the instance, detects Windows 95/98/Me and runs the mode the argument text names.
int32_t saver_main(HINSTANCE instance, const char* arguments);

// The preview mode: runs the saver inside the window whose decimal handle starts the text, or
// returns refused_exit_code when there is no such window.
int32_t start_preview(const char* handle_text);
