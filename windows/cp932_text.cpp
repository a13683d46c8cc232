// Code page 932 texts handed to the platform as UTF-16 where it has UTF-16 calls.
#include "windows/cp932_text.h"

#include <cstring>

namespace {

constexpr UINT shift_jis_code_page = 932;

} // namespace

int cp932_to_utf16(const char* text, int length, wchar_t* out, int capacity) {
    if (length > cp932_text_capacity)
        length = cp932_text_capacity;
    int units = 0;
    if (length > 0)
        units = MultiByteToWideChar(shift_jis_code_page, 0, text, length, out, capacity);
    out[units] = L'\0';
    return units;
}

BOOL set_window_text_cp932(HWND window, const char* text, bool use_utf16) {
    const int length = static_cast<int>(std::strlen(text));
    if (use_utf16) {
        wchar_t wide[cp932_text_capacity + 1];
        // Without code page 932 tables (an NT system without East Asian support) there is
        // nothing better than the bytes themselves.
        if (cp932_to_utf16(text, length, wide, cp932_text_capacity) > 0 || length == 0)
            return SetWindowTextW(window, wide);
    }
    return SetWindowTextA(window, text);
}

HFONT create_japanese_system_font() {
    LOGFONTA font = {};
    if (GetObjectA(GetStockObject(SYSTEM_FONT), sizeof font, &font) == 0)
        return nullptr;
    if (font.lfCharSet != SHIFTJIS_CHARSET) {
        font.lfCharSet = SHIFTJIS_CHARSET;
        font.lfFaceName[0] = '\0'; // any face that has the character set
    }
    return CreateFontIndirectA(&font);
}

BOOL text_out_cp932(HDC dc, int x, int y, const char* text, int length, bool use_utf16) {
    if (use_utf16) {
        wchar_t wide[cp932_text_capacity + 1];
        const int units = cp932_to_utf16(text, length, wide, cp932_text_capacity);
        if (units > 0)
            return TextOutW(dc, x, y, wide, units);
    }
    return TextOutA(dc, x, y, text, length);
}
