// Target window set-up for the X11 saver.
//
// Sections: finding the target, visual and colormap, creating the own window.
#include "x11/x11_window.h"

#include "core/world_geometry.h"
#include "x11/x11_errors.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xinerama.h>
#include <cstdlib>

namespace {

// ---- Finding the target ----------------------------------------------------------------------

// $XSCREENSAVER_WINDOW when it is set, else the root window of the default screen.
bool find_root_target(Display* display, Window& window, bool& is_root, std::string& error) {
    const char* variable = std::getenv("XSCREENSAVER_WINDOW");
    is_root = variable == nullptr || *variable == '\0';
    // An empty $XSCREENSAVER_WINDOW counts as unset, so the default root window becomes the target
    // and is_root stays true.
    if (is_root) {
        window = DefaultRootWindow(display);
        return true;
    }
    unsigned long id = 0;
    // On a bad id, `window` is left as it was and is_root is false; open_saver_window still copies
    // is_root into spans_monitors, but reports failure.
    if (!parse_window_id(variable, id)) {
        error = std::string("XSCREENSAVER_WINDOW is not a window id: '") + variable + "'";
        return false;
    }
    window = id;
    return true;
}

// ---- Visual and colormap ---------------------------------------------------------------------

int bits_per_pixel_for_depth(Display* display, int depth) {
    int count = 0;
    XPixmapFormatValues* formats = XListPixmapFormats(display, &count);
    int bits = 0;
    // If several formats share the depth, the last one listed wins; with no match the result is 0,
    // and fit_visual gets that value in the description.
    for (int i = 0; i < count; ++i) {
        if (formats[i].depth == depth)
            bits = formats[i].bits_per_pixel;
    }
    if (formats != nullptr)
        XFree(formats);
    return bits;
}

// Copies the Xlib visual into the core's neutral description (the masks cut to 32 bits) so that
// fit_visual alone decides whether and how frames can be written.
VisualFit fit_x_visual(Display* display, Visual* visual, int depth) {
    VisualDescription description;
    description.visual_class = static_cast<VisualClass>(visual->c_class);
    description.depth = depth;
    description.bits_per_pixel = bits_per_pixel_for_depth(display, depth);
    description.red_mask = static_cast<uint32_t>(visual->red_mask);
    description.green_mask = static_cast<uint32_t>(visual->green_mask);
    description.blue_mask = static_cast<uint32_t>(visual->blue_mask);
    description.colormap_size = visual->map_entries;
    return fit_visual(description);
}

// A colormap whose 256 cells hold the 3-3-2 palette, so pixel values are palette indices.
Colormap create_palette_colormap(Display* display, Window window, Visual* visual) {
    // AllocAll makes every cell of the new colormap writable by this client, which lets cell i be
    // set directly to palette entry i below.
    Colormap colormap = XCreateColormap(display, window, visual, AllocAll);
    PaletteEntries entries;
    build_palette(entries);
    XColor colours[palette_size];
    for (int i = 0; i < palette_size; ++i) {
        colours[i].pixel = static_cast<unsigned long>(i);
        // Multiplying by 257 widens an 8-bit channel to Xlib's 16-bit range: 255 becomes 65535,
        // 128 becomes 32896, 0 stays 0.
        colours[i].red = static_cast<unsigned short>(entries[i].red * 257);
        colours[i].green = static_cast<unsigned short>(entries[i].green * 257);
        colours[i].blue = static_cast<unsigned short>(entries[i].blue * 257);
        colours[i].flags = DoRed | DoGreen | DoBlue;
    }
    XStoreColors(display, colormap, colours, palette_size);
    return colormap;
}

Cursor create_blank_cursor(Display* display, Window window) {
    char empty = 0;
    // A 1x1 bitmap whose only bit is 0, used as both source and mask, gives a cursor that draws
    // nothing; the pixmap can be freed once the cursor exists.
    Pixmap pixmap = XCreateBitmapFromData(display, window, &empty, 1, 1);
    XColor black{};
    Cursor cursor = XCreatePixmapCursor(display, pixmap, pixmap, &black, &black, 0, 0);
    XFreePixmap(display, pixmap);
    return cursor;
}

PointerPosition query_pointer(Display* display, Window window) {
    Window root = 0;
    Window child = 0;
    int root_x = 0;
    int root_y = 0;
    int window_x = 0;
    int window_y = 0;
    unsigned int buttons = 0;
    // Only the root coordinates are returned; the child, window coordinates and button state are
    // dropped.
    XQueryPointer(display, window, &root, &child, &root_x, &root_y, &window_x, &window_y, &buttons);
    return {root_x, root_y};
}

// ---- Creating the own window -----------------------------------------------------------------

bool create_own_window(Display* display, const SaverOptions& options, SaverWindow& saver) {
    const int screen = DefaultScreen(display);
    const Window root = RootWindow(display, screen);
    saver.visual = DefaultVisual(display, screen);
    saver.depth = DefaultDepth(display, screen);
    saver.fit = fit_x_visual(display, saver.visual, saver.depth);
    // On a failed fit nothing has been created yet, and open_saver_window reports saver.fit.error.
    if (!saver.fit.ok)
        return false;

    saver.width = options.fullscreen ? DisplayWidth(display, screen) : world_width;
    saver.height = options.fullscreen ? DisplayHeight(display, screen) : world_height;
    saver.spans_monitors = options.fullscreen;

    XSetWindowAttributes attributes{};
    unsigned long mask = CWBackPixel | CWEventMask;
    attributes.background_pixel = 0; // black in every format the saver accepts
    attributes.event_mask = ExposureMask | StructureNotifyMask | KeyPressMask;
    if (options.fullscreen)
        attributes.event_mask |= ButtonPressMask | PointerMotionMask;
    if (saver.fit.needs_palette) {
        // The window does not exist yet, so the colormap is made on the root; it must use the same
        // visual, which the CWColormap bit then passes to XCreateWindow.
        saver.palette_colormap = create_palette_colormap(display, root, saver.visual);
        attributes.colormap = saver.palette_colormap;
        mask |= CWColormap;
    }
    saver.window = XCreateWindow(display, root, 0, 0, static_cast<unsigned>(saver.width),
                                 static_cast<unsigned>(saver.height), 0, saver.depth, InputOutput,
                                 saver.visual, mask, &attributes);
    // Marks the window as ours, so close_saver_window destroys it instead of restoring a colormap.
    saver.owned = true;

    XStoreName(display, saver.window, "zafimu");
    XClassHint class_hint{};
    char name[] = "zafimu";
    char class_name[] = "Zafimu";
    class_hint.res_name = name;
    class_hint.res_class = class_name;
    XSetClassHint(display, saver.window, &class_hint);
    saver.delete_window_atom = XInternAtom(display, "WM_DELETE_WINDOW", False);
    // With WM_DELETE_WINDOW registered, the window manager sends a close request as a
    // ClientMessage instead of cutting the connection.
    XSetWMProtocols(display, saver.window, &saver.delete_window_atom, 1);

    if (options.fullscreen) {
        Atom state = XInternAtom(display, "_NET_WM_STATE", False);
        Atom fullscreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
        // Setting _NET_WM_STATE before mapping makes full screen the initial state: format 32, one
        // atom, replacing any old value.
        XChangeProperty(display, saver.window, state, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&fullscreen), 1);
        saver.blank_cursor = create_blank_cursor(display, saver.window);
        XDefineCursor(display, saver.window, saver.blank_cursor);
        // Installs the palette so its colours show while the full-screen window covers the screen.
        if (saver.palette_colormap != 0)
            XInstallColormap(display, saver.palette_colormap);
    }
    // The reference for the pointer rule is taken before the window can receive motion.
    saver.pointer_reference = query_pointer(display, root);
    XMapRaised(display, saver.window);
    return true;
}

bool adopt_foreign_window(Display* display, Window window, bool is_screen_saver, SaverWindow& saver,
                          std::string& error) {
    XWindowAttributes attributes{};
    begin_x_error_trap(display);
    const Status found = XGetWindowAttributes(display, window, &attributes);
    // A missing window shows up either as a trapped error or as a zero status; both give the same
    // message with the id in hex, such as "no window 0x1a00007 on this display".
    if (end_x_error_trap(display).happened || found == 0) {
        char id[32];
        std::snprintf(id, sizeof id, "0x%lx", window);
        error = std::string("no window ") + id + " on this display";
        return false;
    }
    saver.window = window;
    saver.visual = attributes.visual;
    saver.depth = attributes.depth;
    saver.width = attributes.width;
    saver.height = attributes.height;
    saver.fit = fit_x_visual(display, saver.visual, saver.depth);
    if (!saver.fit.ok)
        return false;
    if (saver.fit.needs_palette) {
        // The old colormap is kept only when the palette replaces it, so close_saver_window
        // restores a colormap only in this case.
        saver.previous_colormap = attributes.colormap;
        saver.palette_colormap = create_palette_colormap(display, window, saver.visual);
        XSetWindowColormap(display, window, saver.palette_colormap);
        // Only a root or $XSCREENSAVER_WINDOW target installs the palette; a window given by id
        // just gets it as its colormap.
        if (is_screen_saver)
            XInstallColormap(display, saver.palette_colormap);
    }
    // Structure events tell about resizing and destruction; other clients may select them too.
    XSelectInput(display, window, ExposureMask | StructureNotifyMask);
    return true;
}

} // namespace

bool open_saver_window(Display* display, const SaverOptions& options, SaverWindow& saver,
                       std::string& error) {
    saver.display = display;
    bool opened = false;
    switch (options.target) {
    case TargetMode::own_window:
        opened = create_own_window(display, options, saver);
        break;
    case TargetMode::root: {
        Window window = 0;
        bool is_root = false;
        // The && skips adopting when the id cannot be read, so `error` keeps the parse message.
        opened = find_root_target(display, window, is_root, error) &&
                 adopt_foreign_window(display, window, true, saver, error);
        saver.spans_monitors = is_root;
        break;
    }
    case TargetMode::window_id:
        opened = adopt_foreign_window(display, options.window_id, false, saver, error);
        break;
    }
    // An empty error after a failure means the visual did not fit, so the fit's own message is
    // reported.
    if (!opened && error.empty())
        error = saver.fit.error;
    return opened;
}

std::vector<PlacementRect> query_monitors(Display* display) {
    std::vector<PlacementRect> monitors;
    int event_base = 0;
    int error_base = 0;
    // Without Xinerama, or with it inactive, the list is empty and callers fall back to the window
    // alone.
    if (!XineramaQueryExtension(display, &event_base, &error_base) || !XineramaIsActive(display))
        return monitors;
    int count = 0;
    XineramaScreenInfo* screens = XineramaQueryScreens(display, &count);
    for (int i = 0; i < count; ++i)
        monitors.push_back(
            {screens[i].x_org, screens[i].y_org, screens[i].width, screens[i].height});
    if (screens != nullptr)
        XFree(screens);
    return monitors;
}

PlacementRect window_in_root(const SaverWindow& saver) {
    int x = 0;
    int y = 0;
    Window child = 0;
    begin_x_error_trap(saver.display);
    // If the window is gone, the trapped error leaves x and y at 0, so the rectangle sits at the
    // root origin; width and height come from the saved fields, not the server.
    XTranslateCoordinates(saver.display, saver.window, DefaultRootWindow(saver.display), 0, 0, &x,
                          &y, &child);
    end_x_error_trap(saver.display);
    return {x, y, saver.width, saver.height};
}

void close_saver_window(SaverWindow& saver) {
    Display* display = saver.display;
    if (display == nullptr)
        return;
    // The window may already be gone (that is how a screen-saver daemon often ends us), so
    // errors from giving things back are expected and dropped.
    begin_x_error_trap(display);
    // The colormap is restored before the palette is freed, so a foreign window never ends up
    // pointing at a freed colormap.
    if (saver.owned && saver.window != 0)
        XDestroyWindow(display, saver.window);
    else if (saver.previous_colormap != 0 && saver.window != 0)
        XSetWindowColormap(display, saver.window, saver.previous_colormap);
    if (saver.palette_colormap != 0)
        XFreeColormap(display, saver.palette_colormap);
    if (saver.blank_cursor != 0)
        XFreeCursor(display, saver.blank_cursor);
    end_x_error_trap(display);
    // Resetting clears display, so a second call returns at once.
    saver = SaverWindow{};
}

void abandon_saver_window(SaverWindow& saver) {
    // Only queues the colormap restore, with no error trap and no flush; the window, palette
    // colormap and cursor are left for the closing connection to release.
    if (saver.display != nullptr && !saver.owned && saver.previous_colormap != 0 &&
        saver.window != 0)
        XSetWindowColormap(saver.display, saver.window, saver.previous_colormap);
    saver = SaverWindow{};
}
