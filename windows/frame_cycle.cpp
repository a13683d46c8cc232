// The frame: one step of the world copied to the screen; see frame_cycle.h.
#include "windows/frame_cycle.h"

#include "core/frame.h"
#include "core/particle_step.h"
#include "core/particle_world.h"
#include "windows/display_state.h"
#include "windows/frame_timer.h"

namespace {

// The pixel value that clears the frame: black in every format, palette entry 0 included.
constexpr DWORD black_pixel = 0;

// After a mode change or another program's exclusive use, the surfaces' memory is gone until
// they are restored; without this the screen would stay frozen for the rest of the run.
void restore_if_lost(DisplayState& display, HRESULT result) {
    if (result != DDERR_SURFACELOST)
        return;
    display.primary_surface->Restore();
    display.offscreen_surface->Restore();
    display.shown_frame.forget_image();
}

// Where the wait comes back at once (some drivers, virtual machines, remote sessions), nothing
// else would hold the cycle to the display's refresh: from then on the timer paces the frames.
void note_vertical_blank_wait(DisplayState& display, bool succeeded) {
    if (display.frame_interval_us.load() != 0)
        return;
    if (!wait_does_not_wait(display.vertical_blank_check, succeeded, display.clock->now_us(),
                            display.refresh_period_us))
        return;
    pace_frames_by_timer(display);
}

// The frame at its own size: the off-screen surface is cleared with a colour fill, then the step
// plots into it while it is locked.
void draw_frame(DisplayState& display) {
    DDBLTFX fill = {};
    fill.dwSize = sizeof fill;
    fill.dwFillColor = black_pixel;
    restore_if_lost(display, display.offscreen_surface->Blt(&display.source_rect, nullptr, nullptr,
                                                            DDBLT_COLORFILL | DDBLT_WAIT, &fill));

    DDSURFACEDESC locked = {};
    locked.dwSize = sizeof locked;
    HRESULT lock = display.offscreen_surface->Lock(nullptr, &locked, DDLOCK_WAIT, nullptr);
    if (lock == DD_OK) {
        display.frame_target.pixels = static_cast<uint8_t*>(locked.lpSurface);
        display.frame_target.pitch = static_cast<int32_t>(locked.lPitch);
        step_world(the_world(), display.frame_target, display.pixel_format);
        display.offscreen_surface->Unlock(nullptr);
    } else {
        restore_if_lost(display, lock);
    }
}

// An enlarged frame: while the off-screen surface is locked, the step plots into the frame in
// memory and the core's ShownFrame writes into the surface the squares of the pixels that changed
// (all of them while the surface's contents are unknown: after set-up or a lost surface).
// DirectDraw's own stretching is not used, as some drivers filter it; this way every square is
// exact.
void draw_enlarged_frame(DisplayState& display) {
    DDSURFACEDESC locked = {};
    locked.dwSize = sizeof locked;
    HRESULT lock = display.offscreen_surface->Lock(nullptr, &locked, DDLOCK_WAIT, nullptr);
    if (lock != DD_OK) {
        display.shown_frame.forget_image();
        restore_if_lost(display, lock);
        return;
    }
    display.enlarged_frame->draw(the_world());
    FrameTarget surface;
    surface.pixels = static_cast<uint8_t*>(locked.lpSurface);
    surface.pitch = static_cast<int32_t>(locked.lPitch);
    surface.width = display.surface_width;
    surface.height = display.surface_height;
    display.shown_frame.update(*display.enlarged_frame, surface);
    display.offscreen_surface->Unlock(nullptr);
}

} // namespace

void render_frame() {
    DisplayState& display = the_display();
    if (!display.direct_draw)
        return;

    if (display.enlarged_frame)
        draw_enlarged_frame(display);
    else
        draw_frame(display);

    const HRESULT wait = display.direct_draw->WaitForVerticalBlank(DDWAITVB_BLOCKBEGIN, nullptr);
    note_vertical_blank_wait(display, wait == DD_OK);
    restore_if_lost(display,
                    display.primary_surface->Blt(&display.dest_rect, display.offscreen_surface,
                                                 &display.source_rect, DDBLT_WAIT, nullptr));
    display.frame_pending.store(0);
}
