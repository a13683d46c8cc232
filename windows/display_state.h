// The full-screen display's state: the DirectDraw objects, where the frame goes on the screen and
// at what multiple, the frame's pixel format, the frame timer and the preview bitmap.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <ddraw.h>
#include <memory>

#include "core/frame.h"
#include "core/pixel_encoding.h"
#include "core/shown_frame.h"
#include "core/world_geometry.h"
#include "windows/frame_clock.h"
#include "windows/frame_pacing.h"
#include "windows/scale_setting.h"

// The world's size: the frame the step plots into, and the off-screen surface's size when the
// frame is not enlarged.
constexpr uint32_t frame_surface_width = world_width;
constexpr uint32_t frame_surface_height = world_height;

struct DisplayState {
    HWND window = nullptr;     // the saver window, stored at WM_CREATE and never changed
    uint32_t client_width = 0; // the client area's size, taken as primary_monitor below
    uint32_t client_height = 0;
    // The full-screen window covers every monitor; the frame goes on the primary one, whose
    // top-left corner is the screen's origin (0, 0) and the primary surface's. Both in screen
    // coordinates, taken at WM_CREATE and at every change of the display mode; in preview mode
    // the client area stands for the monitor.
    RECT primary_monitor = {0, 0, 0, 0};
    POINT client_origin = {0, 0}; // the client area's top-left corner
    // The user's Scale setting, read once when the full-screen window is created.
    ScaleSetting scale_setting;
    // The frame on the primary monitor, placed by the core's rule at the multiple the setting
    // asks for as far as the monitor takes it. At 1x the off-screen surface is the world-sized
    // frame the step plots into, blitted from source_rect; enlarged, the off-screen surface is the
    // ShownFrame's image (the part of the enlarged frame that shows) of enlarged_frame.
    ShownFrame shown_frame;
    uint32_t surface_width = frame_surface_width; // the off-screen surface's size
    uint32_t surface_height = frame_surface_height;
    RECT source_rect = {0, 0, static_cast<LONG>(frame_surface_width),
                        static_cast<LONG>(frame_surface_height)};
    RECT dest_rect = {0, 0, 0, 0}; // where source_rect goes on the screen

    // Present exactly while the display is set up. The objects below are created through it
    // and go with it; every use of them is guarded by direct_draw.
    IDirectDraw* direct_draw = nullptr;
    IDirectDrawSurface* primary_surface = nullptr;
    IDirectDrawSurface* offscreen_surface = nullptr; // surface_width x surface_height
    IDirectDrawClipper* frame_clipper = nullptr;
    IDirectDrawPalette* frame_palette = nullptr; // 8 bits per pixel only
    bool depth_unsupported = false;              // the bit count was not 8, 16, 24 or 32
    bool world_set_up = false; // by the first display set-up that succeeded; never again

    PixelFormatInfo pixel_format;
    FrameTarget frame_target; // at 1x: the locked off-screen surface the step plots into
    PaletteEntries palette_entries = {};

    // The frame cycle's time and refresh rate; a test hands in its own before the timer starts.
    const FrameClock* clock = &system_frame_clock;
    // Only with a multiple above 1: the world-sized frame in memory the step plots into, made at
    // set-up in the display's pixel format, so a frame allocates nothing.
    std::unique_ptr<SteppedFrame> enlarged_frame;

    // timeSetEvent's identifier, 0 when there is none; a slower timer replaces the first one
    // once the timer paces the frames.
    uint32_t frame_timer = 0;
    // The period the system timer resolution is raised to while a frame timer runs, 0 while it
    // is not raised. Only the frame cycle's raise and lower functions change it, so that every
    // timeBeginPeriod has exactly one timeEndPeriod with the same period.
    uint32_t raised_timer_period = 0;
    // 1 from a tick's decision to post a frame until that frame is drawn. Shared with the
    // timer's thread, which sets it (and clears it again if the post failed); the window's
    // thread clears it at the end of a frame.
    std::atomic<uint32_t> frame_pending{0};
    // Where the wait for the vertical blank does not wait, the timer paces the frames instead:
    // the window's thread judges the waits and then sets frame_interval_us to one refresh period;
    // from then on the timer's thread posts at most one frame per period (frame_schedule, its own).
    uint32_t refresh_period_us = 0; // of the display, taken when the timer starts
    VerticalBlankCheck vertical_blank_check;
    std::atomic<uint32_t> frame_interval_us{0}; // 0 while the vertical blank paces the frames
    FrameSchedule frame_schedule;

    HBITMAP preview_bitmap = nullptr;
    int32_t preview_bitmap_width = 0;
    int32_t preview_bitmap_height = 0;
};

static_assert(std::atomic<uint32_t>::is_always_lock_free, "frame_pending is a plain 32-bit word");
static_assert(sizeof(DDPIXELFORMAT) == 32, "the pixel format record DirectDraw 1 expects");
#ifndef _WIN64 // records with pointers in them are larger in 64-bit programs
static_assert(sizeof(DDSURFACEDESC) == 108, "the surface description DirectDraw 1 expects");
static_assert(sizeof(DDBLTFX) == 100, "the blit effects record DirectDraw 1 expects");
#endif
static_assert(sizeof(PaletteEntry) == sizeof(PALETTEENTRY), "palette entries share a layout");

// The process's one display state, in static storage; released only by WM_DESTROY.
DisplayState& the_display();
