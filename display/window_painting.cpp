// Painting of the saver window without animation: only validates the window until the preview
// bitmap and the failure texts are drawn.
#include "display/window_painting.h"

void load_preview_bitmap(HWND) {}

void paint_window(HWND window) {
    PAINTSTRUCT paint;
    BeginPaint(window, &paint);
    EndPaint(window, &paint);
}

void free_preview_bitmap() {}
