// The frame cycle against stand-in DirectDraw objects: the calls of one frame, a lost surface
// that is restored so that the next frame draws again, and the timer callback's pending flag.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <ddraw.h>
#include <vector>

#include "core/particle_world.h"
#include "core/picture.h"
#include "core/world_setup.h"
#include "windows/display_state.h"
#include "windows/frame_cycle.h"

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
        } else {
            ++copies;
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
        return DD_OK;
    }
    STDMETHOD(UpdateOverlay)(LPRECT, LPDIRECTDRAWSURFACE, LPRECT, DWORD, LPDDOVERLAYFX) override {
        return E_NOTIMPL;
    }
    STDMETHOD(UpdateOverlayDisplay)(DWORD) override { return E_NOTIMPL; }
    STDMETHOD(UpdateOverlayZOrder)(DWORD, LPDIRECTDRAWSURFACE) override { return E_NOTIMPL; }
};

class FakeDirectDraw : public IDirectDraw {
  public:
    int vertical_blank_waits = 0;
    DWORD last_wait_flags = 0;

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
        return DD_OK;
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
    return failures == 0 ? 0 : 1;
}
