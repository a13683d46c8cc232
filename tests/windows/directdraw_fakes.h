// Stand-in DirectDraw objects for Windows-side unit tests: they record what the code under test
// asks of them and answer with results the test sets, so no display or driver is needed.
#pragma once

#include <windows.h>

#include <cstdint>
#include <ddraw.h>
#include <string>
#include <vector>

#include "windows/display_state.h"

// Time as the stand-ins see it, for tests that run the frame cycle on a simulated clock:
// microseconds that a stand-in moves on where the real call would take time.
struct SimulatedTime {
    uint64_t* now_us = nullptr; // none: calls take no time
    void pass(uint64_t us) const {
        if (now_us)
            *now_us += us;
    }
};

// Counts fills, copies, locks, unlocks and restores and keeps the last blit's details; Lock hands
// out `memory` with rows `pitch` bytes apart. lock_result and blt_result make the surface lost;
// Restore makes it whole again. With `call_log` set, every fill, lock, unlock and copy adds its
// name; on a simulated clock a lock takes `step_us` (the step happens while the surface is locked)
// and each copy's time is kept in copy_times.
class FakeSurface : public IDirectDrawSurface {
  public:
    std::vector<uint8_t> memory =
        std::vector<uint8_t>(frame_surface_width * frame_surface_height * 4, 0);
    LONG pitch = static_cast<LONG>(frame_surface_width * 4);
    HRESULT lock_result = DD_OK;
    HRESULT blt_result = DD_OK;
    int fills = 0, copies = 0, locks = 0, unlocks = 0, restores = 0;
    DWORD last_blt_flags = 0;
    DWORD last_fill_colour = 0xFFFFFFFF;
    RECT last_blt_rect = {0, 0, 0, 0};
    IDirectDrawSurface* last_source = nullptr;
    std::string* call_log = nullptr;
    SimulatedTime time;
    uint64_t step_us = 0;
    std::vector<uint64_t> copy_times;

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
            if (time.now_us)
                copy_times.push_back(*time.now_us);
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
        time.pass(step_us);
        if (lock_result != DD_OK)
            return lock_result;
        description->lpSurface = memory.data();
        description->lPitch = pitch;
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

// How the stand-in's wait for the vertical blank behaves.
enum class VerticalBlank {
    returns_at_once, // as under Wine and some drivers
    blocks,          // on a simulated clock: returns at the start of the next blank
    fails,
};

// Counts the waits for the vertical blank, which behave as `vertical_blank` says (blanks begin
// every vertical_blank_us of simulated time); everything else is not implemented.
class FakeDirectDraw : public IDirectDraw {
  public:
    int vertical_blank_waits = 0;
    DWORD last_wait_flags = 0;
    VerticalBlank vertical_blank = VerticalBlank::returns_at_once;
    uint64_t vertical_blank_us = 16667;
    SimulatedTime time;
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
        if (vertical_blank == VerticalBlank::blocks && time.now_us)
            *time.now_us = (*time.now_us / vertical_blank_us + 1) * vertical_blank_us;
        return vertical_blank == VerticalBlank::fails ? DDERR_UNSUPPORTED : DD_OK;
    }
};
