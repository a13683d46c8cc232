// The saver's command-line rules: where the argument text starts, which mode it asks for and how
// a decimal window handle is read. Pure functions without platform headers, tested natively.
#pragma once

#include <cstdint>

// Steps over one character of the system code page (CharNextA on Windows, one byte in tests).
using NextCharacter = const char* (*)(const char* character);

// The argument text of a whole process command line: the saver's own path (quoted or not) and
// the blanks and control characters after it are skipped. Never returns null.
const char* skip_program_path(const char* line, NextCharacter next);

enum class SaverMode {
    settings_without_owner, // no letter at all
    settings,               // letter C: owner from handle_text when given, else the foreground
    password_change,        // letter A on Windows 95/98/Me; owner from handle_text
    preview,                // letter P or L; parent window from handle_text
    full_screen,            // letter S
    refused,                // anything else: exit code -1, nothing is created
};

struct ModeRequest {
    SaverMode mode = SaverMode::refused;
    // Text to read a window handle from; null when the mode takes none (for C: no colon given).
    const char* handle_text = nullptr;
};

// Decides the mode from the first deciding byte of the argument text. A handle text whose
// leading number does not fit a window handle (32 bits) makes the command line a bad one: refused.
ModeRequest decide_mode(const char* arguments, bool is_win9x);

// Reads leading decimal digits; no digits give 0, and so does a number beyond 32 bits (no
// window), which decide_mode has refused before.
uint32_t parse_window_handle(const char* text);
