// The timer-driven frame cycle; see frame_cycle.h.
#include "windows/frame_cycle.h"

#include <mmsystem.h>

#include "core/particle_step.h"
#include "core/particle_world.h"
#include "windows/display_state.h"

namespace {

UINT minimum_timer_period() {
    TIMECAPS caps = {0, 0};
    timeGetDevCaps(&caps, sizeof caps);
    return caps.wPeriodMin;
}

// After a mode change or another program's exclusive use, the surfaces' memory is gone until
// they are restored; without this the screen would stay frozen for the rest of the run.
void restore_if_lost(DisplayState& display, HRESULT result) {
    if (result != DDERR_SURFACELOST)
        return;
    display.primary_surface->Restore();
    display.offscreen_surface->Restore();
}

} // namespace

static_assert(sizeof(TIMECAPS) == 8, "the timer capabilities record the platform expects");

void start_frame_timer() {
    DisplayState& display = the_display();
    UINT period = minimum_timer_period();
    timeBeginPeriod(period);
    display.frame_timer = timeSetEvent(period, period, frame_timer_callback, 0,
                                       TIME_PERIODIC | TIME_CALLBACK_FUNCTION);
}

void stop_frame_timer() {
    DisplayState& display = the_display();
    if (display.frame_timer == 0)
        return;
    timeKillEvent(display.frame_timer);
    timeEndPeriod(minimum_timer_period());
}

void CALLBACK frame_timer_callback(UINT, UINT, DWORD_PTR, DWORD_PTR, DWORD_PTR) {
    DisplayState& display = the_display();
    if (display.frame_pending.load() != 0)
        return;
    display.frame_pending.store(1);
    // A frame that was never posted is not pending: the next tick must try again.
    if (!PostMessageA(display.window, WM_USER, 0, 0))
        display.frame_pending.store(0);
}

void render_frame() {
    DisplayState& display = the_display();
    if (!display.direct_draw)
        return;

    DDBLTFX fill = {};
    fill.dwSize = sizeof fill;
    fill.dwFillColor = display.fill_colour;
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

    display.direct_draw->WaitForVerticalBlank(DDWAITVB_BLOCKBEGIN, nullptr);
    restore_if_lost(display,
                    display.primary_surface->Blt(&display.dest_rect, display.offscreen_surface,
                                                 &display.source_rect, DDBLT_WAIT, nullptr));
    display.frame_pending.store(0);
}
