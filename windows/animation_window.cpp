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
    frame.dwHeight = display.frame_height;
    frame.dwWidth = display.frame_width;
    return display.direct_draw->CreateSurface(&frame, &display.offscreen_surface, nullptr) == DD_OK;
}

bool create_frame_objects(DisplayState& display) {
    if (!create_frame_surface(display)) {
        // An enlarged surface can be more than the display memory holds: then the frame shows
        // at its own size rather than not at all.
        if (display.frame_multiple == 1)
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

void on_create(HWND window) {
    DisplayState& display = the_display();
    RECT client = {0, 0, 0, 0};
    GetClientRect(window, &client);
    display.client_width = static_cast<uint32_t>(client.right - client.left);
    display.client_height = static_cast<uint32_t>(client.bottom - client.top);
    display.window = window;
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
    // The setting is read once, here: only the full-screen frame is ever enlarged.
    int multiple = 1;
    if (!the_shell().preview_mode)
        multiple = saver_frame_multiple(
            read_scale_setting(), display.primary_monitor.right - display.primary_monitor.left,
            display.primary_monitor.bottom - display.primary_monitor.top);
    use_frame_multiple(static_cast<uint32_t>(multiple));
    if (the_shell().preview_mode) {
        load_preview_bitmap(window);
        return;
    }
    setup_display();
    if (display.direct_draw)
        start_frame_timer();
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

void use_frame_multiple(uint32_t multiple) {
    DisplayState& display = the_display();
    display.frame_multiple = multiple;
    display.frame_width = frame_surface_width * multiple;
    display.frame_height = frame_surface_height * multiple;
    compute_layout();
}

void compute_layout() {
    DisplayState& display = the_display();
    const RECT& monitor = display.primary_monitor;
    const FrameEdges place = centred_frame_rect(static_cast<uint32_t>(monitor.right - monitor.left),
                                                static_cast<uint32_t>(monitor.bottom - monitor.top),
                                                display.frame_width, display.frame_height);
    display.dest_rect = {monitor.left + place.left, monitor.top + place.top,
                         monitor.left + place.right, monitor.top + place.bottom};
    display.source_rect = {0, 0, static_cast<LONG>(display.frame_width),
                           static_cast<LONG>(display.frame_height)};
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
    if (display.frame_multiple > 1) {
        const size_t frame_bytes = size_t{frame_surface_width} * frame_surface_height *
                                   display.pixel_format.bytes_per_pixel;
        for (std::vector<uint8_t>& frame : display.small_frames)
            frame.assign(frame_bytes, 0);
        display.drawn_small_frame = 0;
        display.surface_shows_other_frame = false;
    }
    setup_world(the_world(), the_pools(), embedded_picture());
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
    default:
        break;
    }
    return default_saver_proc(window, message, wparam, lparam);
}
