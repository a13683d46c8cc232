// GDI painting of the saver window when no animation runs: the preview bitmap, or a text that
// names a failed display set-up.
#pragma once

#include <windows.h>

// WM_CREATE in preview mode: loads the preview bitmap into the display state.
void load_preview_bitmap(HWND window);

// WM_PAINT in both modes: nothing to draw while DirectDraw runs.
void paint_window(HWND window);

// WM_DESTROY in preview mode: deletes the preview bitmap.
void free_preview_bitmap();
