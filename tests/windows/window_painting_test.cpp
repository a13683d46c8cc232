// The saver window's own painting, run in this process with the real paint code: the still
// stretched over preview windows of several shapes, black when the still is missing, the two
// failure texts and their place, no painting while DirectDraw runs, the still deleted at the end.
// Usage: window_painting_test.exe PATH_TO_ZAFIMU_SCR
#include "saver_ui_test_support.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "assets/resource_ids.h"
#include "windows/display_state.h"
#include "windows/shell_state.h"
#include "windows/window_painting.h"

namespace {

constexpr wchar_t test_class_name[] = L"ZafimuPaintingTest";
// The same window procedure on a red background: black can then only come from the paint code.
constexpr wchar_t red_class_name[] = L"ZafimuPaintingTestRed";
constexpr wchar_t direct_draw_failed_text[] = L"DirectDraw\u521D\u671F\u5316\u30A8\u30E9\u30FC";
constexpr wchar_t depth_unsupported_text[] = L"\u5FC5\u8981\u8868\u793A\u8272\uFF08256\u4EE5\u4E0A"
                                             L"\uFF09 ";

LRESULT CALLBACK test_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_PAINT) {
        paint_window(window);
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

// A window like the saver's (black background, unless another class is named) at the screen's
// top-left corner, set up the way the saver's WM_CREATE leaves the display state; the primary
// monitor is the window's left part primary_width wide (0: the whole window).
HWND create_saver_like_window(HINSTANCE module, int width, int height, bool preview,
                              int primary_width = 0, const wchar_t* class_name = test_class_name) {
    the_shell().preview_mode = preview;
    DisplayState& display = the_display();
    display.client_width = static_cast<uint32_t>(width);
    display.client_height = static_cast<uint32_t>(height);
    display.primary_monitor = {0, 0, primary_width ? primary_width : width, height};
    display.client_origin = {0, 0};
    HWND window = CreateWindowExW(WS_EX_TOPMOST, class_name, L"painting", WS_POPUP, 0, 0, width,
                                  height, nullptr, nullptr, module, nullptr);
    check(window != nullptr, "cannot create a %dx%d window", width, height);
    if (preview)
        load_preview_bitmap(window);
    ShowWindow(window, SW_SHOWNA);
    UpdateWindow(window);
    pump_messages(300);
    return window;
}

void close_window(HWND window) {
    if (the_shell().preview_mode)
        free_preview_bitmap();
    DestroyWindow(window);
    pump_messages(100);
}

Image expected_stretch(HBITMAP still, int width, int height) {
    ImageCanvas canvas(width, height);
    HDC still_dc = CreateCompatibleDC(canvas.dc());
    HGDIOBJ kept = SelectObject(still_dc, still);
    SetStretchBltMode(canvas.dc(), COLORONCOLOR);
    StretchBlt(canvas.dc(), 0, 0, width, height, still_dc, 0, 0, 160, 120, SRCCOPY);
    SelectObject(still_dc, kept);
    DeleteDC(still_dc);
    return canvas.image();
}

void check_preview_shapes(HINSTANCE saver) {
    HBITMAP still = LoadBitmapW(saver, MAKEINTRESOURCEW(PREVIEW_BITMAP_ID));
    struct Shape {
        int width, height;
        const char* what;
    };
    const Shape shapes[] = {{152, 112, "shrunk"}, {320, 240, "enlarged"}, {200, 90, "distorted"}};
    for (const Shape& shape : shapes) {
        HWND window = create_saver_like_window(saver, shape.width, shape.height, true);
        const DisplayState& display = the_display();
        check(display.preview_bitmap != nullptr && display.preview_bitmap_width == 160 &&
                  display.preview_bitmap_height == 120,
              "%s: still %dx%d", shape.what, display.preview_bitmap_width,
              display.preview_bitmap_height);
        const Image shown = capture_screen({0, 0, shape.width, shape.height});
        const size_t differences =
            count_differences(shown, expected_stretch(still, shape.width, shape.height));
        check(differences == 0, "%s preview: %zu pixels differ from the stretched still",
              shape.what, differences);
        close_window(window);
    }
    DeleteObject(still);
}

void check_missing_still() {
    HINSTANCE own = GetModuleHandleW(nullptr);
    check(FindResourceW(own, MAKEINTRESOURCEW(PREVIEW_BITMAP_ID), MAKEINTRESOURCEW(2)) == nullptr,
          "this test program must not hold the still");
    // A window on a red background, so that black can only come from the paint code.
    HWND window = create_saver_like_window(own, 200, 150, true, 0, red_class_name);
    check(the_display().preview_bitmap == nullptr, "a still was loaded from nowhere");
    const Image shown = capture_screen({0, 0, 200, 150});
    const RECT lit = lit_bounds(shown);
    check(lit.right == 0, "without its still the preview is not black (lit up to %ld, %ld)",
          lit.right, lit.bottom);
    close_window(window);
}

void check_failure_texts() {
    struct TextCase {
        bool depth_unsupported;
        int width, height;
        int primary_width; // 0: the whole window is the primary monitor
        const wchar_t* text;
        const char* what;
    };
    const TextCase cases[] = {
        {false, 640, 480, 0, direct_draw_failed_text, "DirectDraw failure on 640x480"},
        {true, 640, 480, 0, depth_unsupported_text, "unsupported depth on 640x480"},
        {true, 401, 301, 0, depth_unsupported_text, "unsupported depth on 401x301"},
        {false, 100, 80, 0, direct_draw_failed_text, "DirectDraw failure on 100x80"},
        {false, 700, 300, 400, direct_draw_failed_text,
         "DirectDraw failure on two monitors, the primary 400 wide on the left"},
    };
    for (const TextCase& test : cases) {
        the_display().depth_unsupported = test.depth_unsupported;
        HWND window = create_saver_like_window(GetModuleHandleW(nullptr), test.width, test.height,
                                               false, test.primary_width);
        const Image shown = capture_screen({0, 0, test.width, test.height});
        // Near the primary monitor's centre; 100 / 2 - 80 reads as -30.
        const int x = (test.primary_width ? test.primary_width : test.width) / 2 - 80;
        const int y = test.height / 2;
        const Image expected = expected_text_on_black(test.width, test.height, x, y, test.text);
        const size_t differences = count_differences(shown, expected);
        check(differences == 0, "%s: %zu pixels differ from the text at (%d, %d)", test.what,
              differences, x, y);
        close_window(window);
    }
    the_display().depth_unsupported = false;
}

// While DirectDraw runs the frame cycle owns the screen: WM_PAINT must leave the window alone,
// not even validate it.
void check_no_painting_with_direct_draw() {
    HWND window = create_saver_like_window(GetModuleHandleW(nullptr), 120, 90, false);
    DisplayState& display = the_display();
    display.direct_draw = reinterpret_cast<IDirectDraw*>(&display); // never called through
    InvalidateRect(window, nullptr, FALSE);
    paint_window(window);
    RECT still_invalid = {};
    check(GetUpdateRect(window, &still_invalid, FALSE) != 0,
          "WM_PAINT with DirectDraw validated the window");
    display.direct_draw = nullptr;
    close_window(window);
}

void check_release(HINSTANCE saver) {
    HWND window = create_saver_like_window(saver, 152, 112, true);
    HBITMAP still = the_display().preview_bitmap;
    free_preview_bitmap();
    check(GetObjectType(still) == 0, "the still was not deleted");
    DestroyWindow(window);
    pump_messages(100);
}

} // namespace

TEST(WindowPainting, PreviewShapesFailureTextsAndTheStill) {
    WNDCLASSW test_class = {};
    test_class.style = CS_GLOBALCLASS; // windows of the saver's module use it too
    test_class.lpfnWndProc = test_window_proc;
    test_class.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    test_class.lpszClassName = test_class_name;
    RegisterClassW(&test_class);
    test_class.hbrBackground = CreateSolidBrush(RGB(255, 0, 0));
    test_class.lpszClassName = red_class_name;
    RegisterClassW(&test_class);

    const std::wstring saver_path = widen(test_argument(0).c_str());
    // Mapped as an image, not as a data file: a window's instance must be a plain module handle.
    auto saver = reinterpret_cast<HINSTANCE>(
        LoadLibraryExW(saver_path.c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES));
    if (!check(saver != nullptr, "expected to read %ls, could not", saver_path.c_str()))
        return;
    check_preview_shapes(saver);
    check_missing_still();
    check_failure_texts();
    check_no_painting_with_direct_draw();
    check_release(saver);
}

int main(int argc, char** argv) {
    return run_ui_tests(argc, argv, 1, 1, "window_painting_test PATH_TO_ZAFIMU_SCR");
}
