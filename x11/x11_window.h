// The window the saver draws in (its own, the root or $XSCREENSAVER_WINDOW, or one given by id)
// with its pixel format, the palette colormap for 8-bit PseudoColor and the full-screen pointer.
#pragma once

#include "core/frame_placement.h"
#include "core/pointer_travel.h"
#include "x11/saver_options.h"
#include "x11/visual_format.h"

#include <X11/Xlib.h>
#include <string>
#include <vector>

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
    // Set for the full-screen window and the root window itself: they may span several monitors,
    // each of which shows a frame of its own. Windows given by a screen-saver daemon (one per
    // monitor) or by id show one frame.
    bool spans_monitors = false;
};

// The monitors of the window's screen (Xinerama's screens, which servers with RandR also report),
// in root coordinates; empty when the server tells none.
std::vector<PlacementRect> query_monitors(Display* display);

// The window's rectangle in root coordinates.
PlacementRect window_in_root(const SaverWindow& saver);

// Finds or creates the target window and prepares it for drawing; false with `error` set when
// the window does not exist or its visual cannot be used. The caller opened the display.
bool open_saver_window(Display* display, const SaverOptions& options, SaverWindow& saver,
                       std::string& error);

// Gives back everything open_saver_window took; safe when the window is already gone.
void close_saver_window(SaverWindow& saver);

// Gives back, without waiting for the server, only what closing the connection would not: a
// foreign window's own colormap (the request is queued, not sent). For a way out that must not
// block.
void abandon_saver_window(SaverWindow& saver);
