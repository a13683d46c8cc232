// GDI painting of the saver window when no animation runs: the stored still stretched over the
// preview, or a short text that names why the full-screen display could not be set up.
#include "windows/window_painting.h"

#include "assets/resource_ids.h"
#include "windows/cp932_text.h"
#include "windows/display_state.h"
#include "windows/shell_state.h"

namespace {

// Both texts are 22 bytes of code page 932, kept as bytes so the source encoding cannot alter
// them. "DirectDraw初期化エラー": DirectDraw could not be initialised.
constexpr char direct_draw_failed_text[] = "DirectDraw"
                                           "\x8F\x89\x8A\xFA\x89\xBB\x83\x47\x83\x89\x81\x5B";
// "必要表示色（256以上） ": the display needs at least 256 colours (ends in one blank).
constexpr char depth_unsupported_text[] = "\x95\x4B\x97\x76\x95\x5C\x8E\xA6\x90\x46\x81\x69"
                                          "256"
                                          "\x88\xC8\x8F\xE3\x81\x6A\x20";
constexpr int failure_text_length = 22;
static_assert(sizeof direct_draw_failed_text == failure_text_length + 1, "22 bytes and a zero");
static_assert(sizeof depth_unsupported_text == failure_text_length + 1, "22 bytes and a zero");

// The failure text starts this far left of the primary monitor's centre.
constexpr int failure_text_left_of_centre = 80;

void paint_preview(HDC dc, const DisplayState& display) {
    const int width = static_cast<int>(display.client_width);
    const int height = static_cast<int>(display.client_height);
    if (!display.preview_bitmap) {
        // Without its picture the preview stays black, like the animation's background.
        PatBlt(dc, 0, 0, width, height, BLACKNESS);
        return;
    }
    HDC picture_dc = CreateCompatibleDC(dc);
    HGDIOBJ kept = SelectObject(picture_dc, display.preview_bitmap);
    // COLORONCOLOR drops or repeats whole rows and columns, so the still keeps its exact colours.
    SetStretchBltMode(dc, COLORONCOLOR);
    StretchBlt(dc, 0, 0, width, height, picture_dc, 0, 0, display.preview_bitmap_width,
               display.preview_bitmap_height, SRCCOPY);
    SelectObject(picture_dc, kept);
    DeleteDC(picture_dc);
}

// Drawn with the context's default attributes (black on opaque white) in the system font with
// Japanese glyphs, top-left at (x, y), where the frame would be: near the centre of the primary
// monitor.
void paint_failure_text(HDC dc, const DisplayState& display) {
    const char* text = display.depth_unsupported ? depth_unsupported_text : direct_draw_failed_text;
    const RECT& monitor = display.primary_monitor;
    const int centre_x = monitor.left + (monitor.right - monitor.left) / 2;
    const int centre_y = monitor.top + (monitor.bottom - monitor.top) / 2;
    const int x = centre_x - display.client_origin.x - failure_text_left_of_centre;
    const int y = centre_y - display.client_origin.y;
    HFONT font = create_japanese_system_font();
    HGDIOBJ kept = font ? SelectObject(dc, font) : nullptr;
    text_out_cp932(dc, x, y, text, failure_text_length, !the_shell().is_win9x);
    if (font) {
        SelectObject(dc, kept);
        DeleteObject(font);
    }
}

} // namespace

void load_preview_bitmap(HWND window) {
    DisplayState& display = the_display();
    // The module that created the window holds the still.
    auto module = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(window, GWLP_HINSTANCE));
    display.preview_bitmap = LoadBitmapA(module, MAKEINTRESOURCEA(PREVIEW_BITMAP_ID));
    BITMAP size = {};
    if (display.preview_bitmap && GetObjectA(display.preview_bitmap, sizeof size, &size)) {
        display.preview_bitmap_width = size.bmWidth;
        display.preview_bitmap_height = size.bmHeight;
    }
    InvalidateRect(window, nullptr, FALSE);
}

void paint_window(HWND window) {
    const DisplayState& display = the_display();
    if (display.direct_draw)
        return;
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    if (the_shell().preview_mode)
        paint_preview(dc, display);
    else
        paint_failure_text(dc, display);
    EndPaint(window, &paint);
}

void free_preview_bitmap() {
    DisplayState& display = the_display();
    if (display.preview_bitmap) {
        DeleteObject(display.preview_bitmap);
        display.preview_bitmap = nullptr;
    }
}
