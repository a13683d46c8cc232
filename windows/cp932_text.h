// Hands Japanese texts, kept in their code page 932 form, to the platform so that they read right
// whatever the system's code page is: as UTF-16 on the NT family, as the bytes themselves on
// Windows 95/98/Me, whose USER and GDI have no working UTF-16 calls.
#pragma once

#include <windows.h>

// Longest text, in bytes, that the calls below convert; longer texts are cut there.
constexpr int cp932_text_capacity = 256;

// Converts `length` bytes of code page 932 into UTF-16. Writes at most `capacity` units plus a
// terminating zero (so `out` holds capacity + 1 units) and returns the units written without the
// zero, or 0 when the system cannot convert (no code page 932 tables installed).
int cp932_to_utf16(const char* text, int length, wchar_t* out, int capacity);

// Sets a window's text from a zero-terminated code page 932 text: SetWindowTextW on the NT family,
// SetWindowTextA when `use_utf16` is false or the text cannot be converted.
BOOL set_window_text_cp932(HWND window, const char* text, bool use_utf16);

// Draws `length` bytes of code page 932 with the device context's current attributes: TextOutW
// on the NT family, TextOutA when `use_utf16` is false or the text cannot be converted.
BOOL text_out_cp932(HDC dc, int x, int y, const char* text, int length, bool use_utf16);

// The system font, asked for with the Japanese character set. On a Japanese system that is the
// system font itself; elsewhere the system font has no Japanese glyphs (it would draw empty boxes
// or nothing), and the font mapper picks a font of that size that has them, where one is
// installed. The caller deletes it; nullptr when the system cannot make it.
HFONT create_japanese_system_font();
