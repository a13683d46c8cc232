// DirectDraw set-up and teardown around the saver window's life, and the animation's window
// procedure that sits between the shell's procedure and the dismissal policy.
#include "windows/animation_window.h"

#include "core/frame_placement.h"
#include "core/particle_world.h"
#include "core/picture.h"
#include "core/world_setup.h"
#include "windows/dismissal_policy.h"
#include "windows/display_state.h"
#include "windows/frame_cycle.h"
#include "windows/frame_timer.h"
#include "windows/saver_window.h"
#include "windows/scale_setting_registry.h"
#include "windows/shell_state.h"
#include "windows/system_library.h"
#include "windows/window_painting.h"

namespace {

using DirectDrawCreateFunction = HRESULT(WINAPI*)(GUID* driver, IDirectDraw** direct_draw,
                                                  IUnknown* outer);

// ddraw.dll is loaded at run time from the system directory, so that a system without a working
// DirectDraw still starts the saver (which then shows why there is no animation).
DirectDrawCreateFunction find_direct_draw_create() {
    static HMODULE library = load_system_library("ddraw.dll");
    if (!library)
        return nullptr;
    return library_function<DirectDrawCreateFunction>(library, "DirectDrawCreate");
}

DDSURFACEDESC surface_description(DWORD flags, DWORD caps) {
    DDSURFACEDESC description = {};
    description.dwSize = sizeof description;
    description.dwFlags = flags;
    description.ddsCaps.dwCaps = caps;
    return description;
}

// Every step counts as failed unless it returned DD_OK.
bool create_primary_surface(DisplayState& display, DDPIXELFORMAT& format) {
    DDSURFACEDESC primary = surface_description(DDSD_CAPS, DDSCAPS_PRIMARYSURFACE);
    if (display.direct_draw->CreateSurface(&primary, &display.primary_surface, nullptr) != DD_OK)
        return false;
    format = {};
    format.dwSize = sizeof format;
    return display.primary_surface->GetPixelFormat(&format) == DD_OK;
}

bool attach_palette(DisplayState& display) {
    build_palette(display.palette_entries);
    PALETTEENTRY entries[palette_size];
    for (int i = 0; i < palette_size; ++i)
        entries[i] = {display.palette_entries[i].red, display.palette_entries[i].green,
                      display.palette_entries[i].blue, display.palette_entries[i].flags};
    if (display.direct_draw->CreatePalette(DDPCAPS_8BIT, entries, &display.frame_palette,
                                           nullptr) != DD_OK)
        return false;
    return display.primary_surface->SetPalette(display.frame_palette) == DD_OK;
}

bool create_frame_surface(DisplayState& display) {
    DDSURFACEDESC frame =
        surface_description(DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH, DDSCAPS_OFFSCREENPLAIN);
    frame.dwHeight = display.surface_height;
    frame.dwWidth = display.surface_width;
    return display.direct_draw->CreateSurface(&frame, &display.offscreen_surface, nullptr) == DD_OK;
}

bool create_frame_objects(DisplayState& display) {
    if (!create_frame_surface(display)) {
        // An enlarged surface can be more than the display memory holds: then the frame shows
        // at its own size rather than not at all.
        if (frame_multiple(display) == 1)
            return false;
        use_frame_multiple(1);
        if (!create_frame_surface(display))
            return false;
    }
    if (display.direct_draw->CreateClipper(0, &display.frame_clipper, nullptr) != DD_OK)
        return false;
    if (display.frame_clipper->SetHWnd(0, display.window) != DD_OK)
        return false;
    return display.primary_surface->SetClipper(display.frame_clipper) == DD_OK;
}

void give_up(DisplayState& display) {
    display.direct_draw->Release();
    display.direct_draw = nullptr;
}

// The client area, and the primary monitor it shows the frame on, as they are now.
void take_window_size(DisplayState& display, HWND window) {
    RECT client = {0, 0, 0, 0};
    GetClientRect(window, &client);
    display.client_width = static_cast<uint32_t>(client.right - client.left);
    display.client_height = static_cast<uint32_t>(client.bottom - client.top);
    if (the_shell().preview_mode) {
        display.primary_monitor = client;
        display.client_origin = {0, 0};
    } else {
        // The primary monitor's size, on every Windows from 95 on; it always starts at (0, 0).
        display.primary_monitor = {0, 0, GetSystemMetrics(SM_CXSCREEN),
                                   GetSystemMetrics(SM_CYSCREEN)};
        display.client_origin = {0, 0};
        ClientToScreen(window, &display.client_origin);
    }
}

// The multiple the setting asks for, as far as the primary monitor takes it; the preview keeps
// the frame at its own size.
void place_frame_on_monitor(DisplayState& display) {
    int multiple = 1;
    if (!the_shell().preview_mode)
        multiple = saver_frame_multiple(
            display.scale_setting, display.primary_monitor.right - display.primary_monitor.left,
            display.primary_monitor.bottom - display.primary_monitor.top);
    use_frame_multiple(static_cast<uint32_t>(multiple));
}

void on_create(HWND window) {
    DisplayState& display = the_display();
    take_window_size(display, window);
    display.window = window;
    // The setting is read once, here: only the full-screen frame is ever enlarged.
    if (!the_shell().preview_mode)
        display.scale_setting = read_scale_setting();
    place_frame_on_monitor(display);
    if (the_shell().preview_mode) {
        load_preview_bitmap(window);
        return;
    }
    setup_display();
    if (display.direct_draw)
        start_frame_timer();
}

// A new resolution or depth (a game, a new monitor): the window covers the new desktop and the
// display is set up again for it, as at the start, with the frame placed and enlarged anew. The
// world goes on where it was.
void on_display_change(HWND window) {
    if (the_shell().preview_mode)
        return;
    DisplayState& display = the_display();
    const RECT desktop = screen_clip_box();
    SetWindowPos(window, HWND_TOPMOST, desktop.left, desktop.top, desktop.right - desktop.left,
                 desktop.bottom - desktop.top, SWP_NOACTIVATE);
    stop_frame_timer();
    release_display();
    take_window_size(display, window);
    place_frame_on_monitor(display);
    display.depth_unsupported = false;
    setup_display();
    if (display.direct_draw) {
        display.frame_pending.store(0); // a frame message lost in the change must not block
        start_frame_timer();
    }
    InvalidateRect(window, nullptr, TRUE); // the black around the frame, or the failure text
}

void on_destroy() {
    if (the_shell().preview_mode) {
        free_preview_bitmap();
        return;
    }
    stop_frame_timer();
    release_display();
}

} // namespace

uint32_t frame_multiple(const DisplayState& display) {
    return static_cast<uint32_t>(display.shown_frame.layout().scale.multiple);
}

void use_frame_multiple(uint32_t multiple) {
    DisplayState& display = the_display();
    const RECT& monitor = display.primary_monitor;
    ShownFrame& shown = display.shown_frame;
    shown.fit(static_cast<int>(multiple), monitor.right - monitor.left,
              monitor.bottom - monitor.top);
    const FrameLayout& layout = shown.layout();
    const PlacementRect& on_monitor = layout.shown;
    display.dest_rect = {monitor.left + on_monitor.x, monitor.top + on_monitor.y,
                         monitor.left + on_monitor.x + on_monitor.width,
                         monitor.top + on_monitor.y + on_monitor.height};
    if (shown.shows_frame_itself()) {
        // The step plots into the surface itself; a monitor smaller than the frame shows its
        // middle.
        display.surface_width = frame_surface_width;
        display.surface_height = frame_surface_height;
        display.source_rect = {layout.source_x, layout.source_y, layout.source_x + on_monitor.width,
                               layout.source_y + on_monitor.height};
    } else {
        display.surface_width = static_cast<uint32_t>(shown.image_width());
        display.surface_height = static_cast<uint32_t>(shown.image_height());
        display.source_rect = {0, 0, static_cast<LONG>(display.surface_width),
                               static_cast<LONG>(display.surface_height)};
    }
}

void setup_display() {
    DisplayState& display = the_display();
    if (display.direct_draw)
        return;
    DirectDrawCreateFunction direct_draw_create = find_direct_draw_create();
    if (!direct_draw_create ||
        direct_draw_create(nullptr, &display.direct_draw, nullptr) != DD_OK) {
        display.direct_draw = nullptr;
        return;
    }
    if (display.direct_draw->SetCooperativeLevel(display.window,
                                                 DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN) != DD_OK) {
        give_up(display);
        return;
    }
    DDPIXELFORMAT format;
    if (!create_primary_surface(display, format)) {
        give_up(display);
        return;
    }
    switch (format.dwRGBBitCount) {
    case 8:
        if (!attach_palette(display)) {
            give_up(display);
            return;
        }
        break;
    case 16:
    case 24:
    case 32:
        break;
    default:
        give_up(display);
        display.depth_unsupported = true;
        return;
    }
    if (!create_frame_objects(display)) {
        give_up(display);
        return;
    }
    display.frame_target.height = frame_surface_height;
    display.frame_target.width = frame_surface_width;
    derive_pixel_format(display.pixel_format, format.dwRGBBitCount, format.dwRBitMask,
                        format.dwGBitMask, format.dwBBitMask);
    display.enlarged_frame.reset();
    if (frame_multiple(display) > 1)
        display.enlarged_frame = std::make_unique<SteppedFrame>(display.pixel_format);
    display.shown_frame.forget_image();
    // Once per process: a display set up again after a change of mode goes on with the world.
    if (!display.world_set_up) {
        setup_world(the_world(), the_pools(), embedded_picture());
        display.world_set_up = true;
    }
}

void release_display() {
    DisplayState& display = the_display();
    if (display.direct_draw) {
        display.direct_draw->Release();
        display.direct_draw = nullptr;
    }
}

LRESULT CALLBACK animation_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_CREATE:
        on_create(window);
        break;
    case WM_DESTROY:
        on_destroy();
        break;
    case WM_PAINT:
        paint_window(window);
        break;
    case WM_USER:
        render_frame();
        break;
    case WM_DISPLAYCHANGE:
        on_display_change(window);
        break;
    default:
        break;
    }
    return default_saver_proc(window, message, wparam, lparam);
}
