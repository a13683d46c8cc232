// The frame cycle against stand-in DirectDraw objects: the calls of one frame, a lost surface
// that is restored so that the next frame draws again, the timer callback's pending flag, and the
// pacing of frames on a simulated clock with a vertical-blank wait that blocks and one that does
// not.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ddraw.h>
#include <string>
#include <vector>

#include "core/particle_world.h"
#include "core/picture.h"
#include "core/world_setup.h"
#include "windows/display_state.h"
#include "windows/frame_clock.h"
#include "windows/frame_cycle.h"

// The frame cycle's clock, simulated: the test and the stand-in objects move it on.
namespace {
uint64_t simulated_now_us = 0;
}

uint64_t frame_clock_us() {
    return simulated_now_us;
}

uint32_t display_refresh_rate() {
    return 60;
}

namespace {

int failures = 0;

void check(bool condition, const char* what) {
    std::printf("%s %s\n", condition ? "ok  " : "FAIL", what);
    if (!condition)
        ++failures;
}

// Records what the frame cycle asks of a surface; Lock hands out plain memory.
class FakeSurface : public IDirectDrawSurface {
  public:
    std::vector<uint8_t> memory =
        std::vector<uint8_t>(frame_surface_width * frame_surface_height * 4, 0);
    HRESULT lock_result = DD_OK;
    HRESULT blt_result = DD_OK;
    int fills = 0, copies = 0, locks = 0, unlocks = 0, restores = 0;
    DWORD last_blt_flags = 0;
    DWORD last_fill_colour = 0xFFFFFFFF;
    RECT last_blt_rect = {0, 0, 0, 0};
    IDirectDrawSurface* last_source = nullptr;
    std::string* call_log = nullptr;  // when set, each call adds a word
    uint64_t step_us = 0;             // simulated time between Lock and Unlock
    std::vector<uint64_t> copy_times; // simulated time of each copy onto this surface

    void log(const char* call) {
        if (call_log)
            *call_log += call;
    }

    STDMETHOD_(HRESULT, QueryInterface)(REFIID, void**) override { return E_NOINTERFACE; }
    STDMETHOD_(ULONG, AddRef)() override { return 1; }
    STDMETHOD_(ULONG, Release)() override { return 1; }
    STDMETHOD(AddAttachedSurface)(LPDIRECTDRAWSURFACE) override { return E_NOTIMPL; }
    STDMETHOD(AddOverlayDirtyRect)(LPRECT) override { return E_NOTIMPL; }
    STDMETHOD(Blt)
    (LPRECT rect, LPDIRECTDRAWSURFACE source, LPRECT, DWORD flags, LPDDBLTFX effects) override {
        last_blt_flags = flags;
        last_blt_rect = rect ? *rect : RECT{-1, -1, -1, -1};
        last_source = source;
        if (flags & DDBLT_COLORFILL) {
            ++fills;
            last_fill_colour = effects ? effects->dwFillColor : 0xFFFFFFFF;
            log("fill ");
        } else {
            ++copies;
            copy_times.push_back(simulated_now_us);
            log("copy ");
        }
        return blt_result;
    }
    STDMETHOD(BltBatch)(LPDDBLTBATCH, DWORD, DWORD) override { return E_NOTIMPL; }
    STDMETHOD(BltFast)(DWORD, DWORD, LPDIRECTDRAWSURFACE, LPRECT, DWORD) override {
        return E_NOTIMPL;
    }
    STDMETHOD(DeleteAttachedSurface)(DWORD, LPDIRECTDRAWSURFACE) override { return E_NOTIMPL; }
    STDMETHOD(EnumAttachedSurfaces)(LPVOID, LPDDENUMSURFACESCALLBACK) override { return E_NOTIMPL; }
    STDMETHOD(EnumOverlayZOrders)(DWORD, LPVOID, LPDDENUMSURFACESCALLBACK) override {
        return E_NOTIMPL;
    }
    STDMETHOD(Flip)(LPDIRECTDRAWSURFACE, DWORD) override { return E_NOTIMPL; }
    STDMETHOD(GetAttachedSurface)(LPDDSCAPS, LPDIRECTDRAWSURFACE*) override { return E_NOTIMPL; }
    STDMETHOD(GetBltStatus)(DWORD) override { return E_NOTIMPL; }
    STDMETHOD(GetCaps)(LPDDSCAPS) override { return E_NOTIMPL; }
    STDMETHOD(GetClipper)(LPDIRECTDRAWCLIPPER*) override { return E_NOTIMPL; }
    STDMETHOD(GetColorKey)(DWORD, LPDDCOLORKEY) override { return E_NOTIMPL; }
    STDMETHOD(GetDC)(HDC*) override { return E_NOTIMPL; }
    STDMETHOD(GetFlipStatus)(DWORD) override { return E_NOTIMPL; }
    STDMETHOD(GetOverlayPosition)(LPLONG, LPLONG) override { return E_NOTIMPL; }
    STDMETHOD(GetPalette)(LPDIRECTDRAWPALETTE*) override { return E_NOTIMPL; }
    STDMETHOD(GetPixelFormat)(LPDDPIXELFORMAT) override { return E_NOTIMPL; }
    STDMETHOD(GetSurfaceDesc)(LPDDSURFACEDESC) override { return E_NOTIMPL; }
    STDMETHOD(Initialize)(LPDIRECTDRAW, LPDDSURFACEDESC) override { return E_NOTIMPL; }
    STDMETHOD(IsLost)() override { return DD_OK; }
    STDMETHOD(Lock)(LPRECT, LPDDSURFACEDESC description, DWORD, HANDLE) override {
        ++locks;
        log("lock ");
        simulated_now_us += step_us;
        if (lock_result != DD_OK)
            return lock_result;
        description->lpSurface = memory.data();
        description->lPitch = static_cast<LONG>(frame_surface_width * 4);
        return DD_OK;
    }
    STDMETHOD(ReleaseDC)(HDC) override { return E_NOTIMPL; }
    STDMETHOD(Restore)() override {
        ++restores;
        lock_result = DD_OK;
        blt_result = DD_OK;
        return DD_OK;
    }
    STDMETHOD(SetClipper)(LPDIRECTDRAWCLIPPER) override { return E_NOTIMPL; }
    STDMETHOD(SetColorKey)(DWORD, LPDDCOLORKEY) override { return E_NOTIMPL; }
    STDMETHOD(SetOverlayPosition)(LONG, LONG) override { return E_NOTIMPL; }
    STDMETHOD(SetPalette)(LPDIRECTDRAWPALETTE) override { return E_NOTIMPL; }
    STDMETHOD(Unlock)(LPVOID) override {
        ++unlocks;
        log("unlock ");
        return DD_OK;
    }
    STDMETHOD(UpdateOverlay)(LPRECT, LPDIRECTDRAWSURFACE, LPRECT, DWORD, LPDDOVERLAYFX) override {
        return E_NOTIMPL;
    }
    STDMETHOD(UpdateOverlayDisplay)(DWORD) override { return E_NOTIMPL; }
    STDMETHOD(UpdateOverlayZOrder)(DWORD, LPDIRECTDRAWSURFACE) override { return E_NOTIMPL; }
};

// How the stand-in's wait for the vertical blank behaves on the simulated clock.
enum class VerticalBlank {
    blocks,          // returns at the start of the next blank, one every vertical_blank_us
    returns_at_once, // as under Wine and some drivers
    fails,
};

class FakeDirectDraw : public IDirectDraw {
  public:
    int vertical_blank_waits = 0;
    DWORD last_wait_flags = 0;
    VerticalBlank vertical_blank = VerticalBlank::returns_at_once;
    uint64_t vertical_blank_us = 16667;
    std::string* call_log = nullptr;

    STDMETHOD_(HRESULT, QueryInterface)(REFIID, void**) override { return E_NOINTERFACE; }
    STDMETHOD_(ULONG, AddRef)() override { return 1; }
    STDMETHOD_(ULONG, Release)() override { return 0; }
    STDMETHOD(Compact)() override { return E_NOTIMPL; }
    STDMETHOD(CreateClipper)(DWORD, LPDIRECTDRAWCLIPPER*, IUnknown*) override { return E_NOTIMPL; }
    STDMETHOD(CreatePalette)(DWORD, LPPALETTEENTRY, LPDIRECTDRAWPALETTE*, IUnknown*) override {
        return E_NOTIMPL;
    }
    STDMETHOD(CreateSurface)(LPDDSURFACEDESC, LPDIRECTDRAWSURFACE*, IUnknown*) override {
        return E_NOTIMPL;
    }
    STDMETHOD(DuplicateSurface)(LPDIRECTDRAWSURFACE, LPDIRECTDRAWSURFACE*) override {
        return E_NOTIMPL;
    }
    STDMETHOD(EnumDisplayModes)(DWORD, LPDDSURFACEDESC, LPVOID, LPDDENUMMODESCALLBACK) override {
        return E_NOTIMPL;
    }
    STDMETHOD(EnumSurfaces)(DWORD, LPDDSURFACEDESC, LPVOID, LPDDENUMSURFACESCALLBACK) override {
        return E_NOTIMPL;
    }
    STDMETHOD(FlipToGDISurface)() override { return E_NOTIMPL; }
    STDMETHOD(GetCaps)(LPDDCAPS, LPDDCAPS) override { return E_NOTIMPL; }
    STDMETHOD(GetDisplayMode)(LPDDSURFACEDESC) override { return E_NOTIMPL; }
    STDMETHOD(GetFourCCCodes)(LPDWORD, LPDWORD) override { return E_NOTIMPL; }
    STDMETHOD(GetGDISurface)(LPDIRECTDRAWSURFACE*) override { return E_NOTIMPL; }
    STDMETHOD(GetMonitorFrequency)(LPDWORD) override { return E_NOTIMPL; }
    STDMETHOD(GetScanLine)(LPDWORD) override { return E_NOTIMPL; }
    STDMETHOD(GetVerticalBlankStatus)(WINBOOL*) override { return E_NOTIMPL; }
    STDMETHOD(Initialize)(GUID*) override { return E_NOTIMPL; }
    STDMETHOD(RestoreDisplayMode)() override { return E_NOTIMPL; }
    STDMETHOD(SetCooperativeLevel)(HWND, DWORD) override { return E_NOTIMPL; }
    STDMETHOD(SetDisplayMode)(DWORD, DWORD, DWORD) override { return E_NOTIMPL; }
    STDMETHOD(WaitForVerticalBlank)(DWORD flags, HANDLE) override {
        ++vertical_blank_waits;
        last_wait_flags = flags;
        if (call_log)
            *call_log += "wait ";
        if (vertical_blank == VerticalBlank::blocks)
            simulated_now_us = (simulated_now_us / vertical_blank_us + 1) * vertical_blank_us;
        return vertical_blank == VerticalBlank::fails ? DDERR_UNSUPPORTED : DD_OK;
    }
};

size_t lit_bytes(const std::vector<uint8_t>& memory) {
    size_t lit = 0;
    for (uint8_t byte : memory)
        lit += byte != 0;
    return lit;
}

bool same_rect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

void test_frames() {
    FakeDirectDraw direct_draw;
    FakeSurface primary, offscreen;
    DisplayState& display = the_display();
    display.frame_pending.store(1);
    render_frame();
    check(offscreen.fills == 0 && display.frame_pending.load() == 1,
          "without DirectDraw a frame message does nothing and leaves the flag");

    display.direct_draw = &direct_draw;
    display.primary_surface = &primary;
    display.offscreen_surface = &offscreen;
    display.dest_rect = {192, 144, 832, 624};
    display.frame_target.width = frame_surface_width;
    display.frame_target.height = frame_surface_height;
    derive_pixel_format(display.pixel_format, 32, 0xFF0000, 0xFF00, 0xFF);
    setup_world(the_world(), the_pools(), embedded_picture());

    render_frame();
    check(offscreen.fills == 1 && offscreen.last_fill_colour == 0 &&
              same_rect(offscreen.last_blt_rect, display.source_rect),
          "a frame clears the whole off-screen surface to 0");
    check(offscreen.locks == 1 && offscreen.unlocks == 1 && lit_bytes(offscreen.memory) > 0,
          "a frame locks, plots particles and unlocks");
    check(direct_draw.vertical_blank_waits == 1 &&
              direct_draw.last_wait_flags == DDWAITVB_BLOCKBEGIN,
          "a frame waits for the start of the vertical blank");
    check(primary.copies == 1 && primary.last_source == &offscreen &&
              primary.last_blt_flags == DDBLT_WAIT &&
              same_rect(primary.last_blt_rect, display.dest_rect),
          "a frame copies the off-screen surface into the centre of the screen");
    check(display.frame_pending.load() == 0, "a frame clears the pending flag");

    // The surfaces' memory is lost: the lock fails, the surfaces are restored, the next frame
    // draws again.
    std::fill(offscreen.memory.begin(), offscreen.memory.end(), 0);
    offscreen.lock_result = DDERR_SURFACELOST;
    display.frame_pending.store(1);
    render_frame();
    check(lit_bytes(offscreen.memory) == 0 && offscreen.unlocks == 1,
          "a lost surface: no particle is plotted in that frame");
    check(offscreen.restores == 1 && primary.restores == 1,
          "a lost surface: both surfaces are restored");
    check(primary.copies == 2 && display.frame_pending.load() == 0,
          "a lost surface: the frame still ends with a copy and a clear flag");
    render_frame();
    check(offscreen.locks == 3 && offscreen.unlocks == 2 && lit_bytes(offscreen.memory) > 0,
          "after the restore the next frame draws again");

    primary.blt_result = DDERR_SURFACELOST;
    int restores_before = offscreen.restores;
    render_frame();
    check(offscreen.restores == restores_before + 1 && primary.restores == 2,
          "a copy onto a lost screen restores the surfaces too");

    display.direct_draw = nullptr;
}

// --- Pacing on the simulated clock ---------------------------------------------------------------

constexpr uint64_t tick_us = 1000; // the timer's period
constexpr char frame_calls[] = "fill lock unlock wait copy ";

uint64_t next_tick_from(uint64_t time_us) {
    return (time_us + tick_us - 1) / tick_us * tick_us;
}

struct CycleRun {
    int frames = 0;
    int frames_before_timer_paced = -1; // frames drawn when the timer took over the pacing
    int ticks_held_back = 0;            // ticks with no frame pending that posted nothing
    int most_messages_queued = 0;
    bool calls_in_order = true; // every frame made the calls of frame_calls, in that order
};

// Runs the cycle on the simulated clock until end_us: the timer ticks every millisecond, and
// the window's thread draws a frame as soon as a message is posted; ticks that fall while a frame
// is drawn find it pending and do nothing, so they are skipped.
CycleRun run_cycle(HWND window, uint64_t end_us, std::string& call_log) {
    DisplayState& display = the_display();
    CycleRun run;
    for (uint64_t tick = next_tick_from(simulated_now_us); tick < end_us;
         tick = std::max(tick + tick_us, next_tick_from(simulated_now_us))) {
        simulated_now_us = tick;
        frame_timer_callback(0, 0, 0, 0, 0);
        MSG message;
        int queued = 0;
        while (PeekMessageA(&message, window, WM_USER, WM_USER, PM_REMOVE))
            ++queued;
        run.most_messages_queued = std::max(run.most_messages_queued, queued);
        if (queued == 0) {
            ++run.ticks_held_back;
            continue;
        }
        call_log.clear();
        render_frame();
        run.calls_in_order = run.calls_in_order && call_log == frame_calls;
        ++run.frames;
        if (run.frames_before_timer_paced < 0 && display.frame_interval_us.load() != 0)
            run.frames_before_timer_paced = run.frames;
    }
    return run;
}

struct PacingCase {
    const char* name;
    VerticalBlank vertical_blank;
    uint64_t step_us;
};

void test_pacing() {
    FakeDirectDraw direct_draw;
    FakeSurface primary, offscreen;
    std::string call_log;
    direct_draw.call_log = primary.call_log = offscreen.call_log = &call_log;
    DisplayState& display = the_display();
    HWND window = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
    display.window = window;
    display.direct_draw = &direct_draw;
    display.primary_surface = &primary;
    display.offscreen_surface = &offscreen;
    const uint64_t period = refresh_period_us(display_refresh_rate());
    char what[200];

    const PacingCase cases[] = {
        {"a blocking wait", VerticalBlank::blocks, 2500},
        {"a blocking wait, frames slower than a refresh", VerticalBlank::blocks, 20000},
        {"a wait that returns at once", VerticalBlank::returns_at_once, 2500},
        {"a wait that fails", VerticalBlank::fails, 2500},
    };
    for (const PacingCase& c : cases) {
        display.refresh_period_us = static_cast<uint32_t>(period);
        display.vertical_blank_check = {};
        display.frame_interval_us.store(0);
        display.frame_schedule = {};
        display.frame_pending.store(0);
        direct_draw.vertical_blank = c.vertical_blank;
        direct_draw.vertical_blank_us = period;
        offscreen.step_us = c.step_us;
        primary.copy_times.clear();
        simulated_now_us = 7000000; // not on a refresh boundary
        const uint64_t start = simulated_now_us;
        const CycleRun run = run_cycle(window, start + 2000000, call_log);
        const std::vector<uint64_t>& copies = primary.copy_times;

        std::snprintf(what, sizeof what,
                      "%s: every frame clears, locks, unlocks, waits and "
                      "copies, one frame message at a time",
                      c.name);
        check(run.frames > 0 && run.calls_in_order && run.most_messages_queued == 1, what);

        if (c.vertical_blank == VerticalBlank::blocks) {
            // Unchanged: each frame is posted at the first tick after the last one ended, and
            // each copy lands on its own refresh.
            const uint64_t refreshes_per_frame = (c.step_us + period - 1) / period;
            bool one_refresh_each = true;
            for (size_t i = 0; i + 1 < copies.size(); ++i)
                one_refresh_each = one_refresh_each && copies[i] % period == 0 &&
                                   copies[i + 1] - copies[i] == refreshes_per_frame * period;
            std::snprintf(what, sizeof what,
                          "%s: %d frames in 2 s, every copy at the start of "
                          "a refresh, %llu refresh(es) apart; the timer never held one back (%d)",
                          c.name, run.frames, static_cast<unsigned long long>(refreshes_per_frame),
                          run.ticks_held_back);
            check(one_refresh_each && run.ticks_held_back == 0 &&
                      display.frame_interval_us.load() == 0 &&
                      run.frames >= static_cast<int>(2000000 / period / refreshes_per_frame) - 1,
                  what);
            continue;
        }

        // The ninth wait is the eighth to come back too soon; a failed wait counts at once.
        const int expected_start = c.vertical_blank == VerticalBlank::fails
                                       ? static_cast<int>(short_waits_before_pacing)
                                       : static_cast<int>(short_waits_before_pacing) + 1;
        std::snprintf(what, sizeof what, "%s: the timer paces the frames after %d frames (%d)",
                      c.name, expected_start, run.frames_before_timer_paced);
        check(run.frames_before_timer_paced == expected_start &&
                  display.frame_interval_us.load() == period,
              what);

        int in_second_second = 0;
        uint64_t closest = UINT64_MAX;
        for (size_t i = 0; i < copies.size(); ++i) {
            in_second_second += copies[i] >= start + 1000000 && copies[i] < start + 2000000;
            if (i >= static_cast<size_t>(expected_start) && i + 1 < copies.size())
                closest = std::min(closest, copies[i + 1] - copies[i]);
        }
        std::snprintf(what, sizeof what,
                      "%s: then %d frames a second, copies at least %llu us "
                      "apart (a refresh is %llu us, the timer's tick %llu us)",
                      c.name, in_second_second, static_cast<unsigned long long>(closest),
                      static_cast<unsigned long long>(period),
                      static_cast<unsigned long long>(tick_us));
        check(in_second_second >= 59 && in_second_second <= 60 && closest > period - tick_us, what);
    }

    display.direct_draw = nullptr;
    DestroyWindow(window);
}

void test_timer_callback() {
    DisplayState& display = the_display();
    HWND window = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
    display.window = window;
    display.frame_pending.store(0);
    frame_timer_callback(0, 0, 0, 0, 0);
    frame_timer_callback(0, 0, 0, 0, 0);
    MSG message;
    int posted = 0;
    while (PeekMessageA(&message, window, WM_USER, WM_USER, PM_REMOVE))
        ++posted;
    check(posted == 1 && display.frame_pending.load() == 1,
          "two ticks while a frame is pending post one frame message");

    DestroyWindow(window);
    display.frame_pending.store(0);
    frame_timer_callback(0, 0, 0, 0, 0);
    check(display.frame_pending.load() == 0,
          "a tick whose post fails leaves no frame pending, so the next tick tries again");
}

} // namespace

int main() {
    test_frames();
    test_timer_callback();
    test_pacing();
    return failures == 0 ? 0 : 1;
}
