// The window the saver draws in (its own, the root or $XSCREENSAVER_WINDOW, or one given by id)
// with its pixel format, the palette colormap for 8-bit PseudoColor and the full-screen pointer.
#pragma once

#include "core/pointer_travel.h"
#include "x11/saver_options.h"
#include "x11/visual_format.h"

#include <X11/Xlib.h>
#include <string>

struct SaverWindow {
    Display* display = nullptr;
    Window window = 0;
    bool owned = false; // created here, destroyed by close_saver_window
    Visual* visual = nullptr;
    int depth = 0;
    int width = 0;
    int height = 0;
    VisualFit fit;
    Colormap palette_colormap = 0;           // created here when the visual needs the palette
    Colormap previous_colormap = 0;          // a foreign window's colormap, given back at close
    Cursor blank_cursor = 0;                 // full-screen mode hides the pointer
    Atom delete_window_atom = 0;             // the window manager's close request
    PointerPosition pointer_reference{0, 0}; // where the pointer was when the window appeared
};

// Finds or creates the target window and prepares it for drawing; false with `error` set when
// the window does not exist or its visual cannot be used. The caller opened the display.
bool open_saver_window(Display* display, const SaverOptions& options, SaverWindow& saver,
                       std::string& error);

// Gives back everything open_saver_window took; safe when the window is already gone.
void close_saver_window(SaverWindow& saver);
