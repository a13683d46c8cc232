// DirectDraw set-up against stand-in objects that log every call: the order of the calls at each
// depth (the 8-bit palette attached before the frame surface exists), a display of 4 bits, a
// failure at each step (everything released once, the failure text's state, no world), the
// guard against a second set-up, and the set-up again at a change of the display mode. ddraw.dll
// is replaced in the program's import table.
#include <windows.h>

#include <algorithm>
#include <ddraw.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "core/particle_world.h"
#include "directdraw_fakes.h"
#include "import_patch.h"
#include "windows/animation_window.h"
#include "windows/display_state.h"
#include "windows/frame_timer.h"
#include "windows/scale_setting.h"

namespace {

// Every call the stand-ins receive, in order, and the one that is to fail (only its first time,
// with fail_once).
std::vector<std::string> calls;
std::string failing_call;
// The name of the call that `record` answers with DDERR_GENERIC. Every other call succeeds, so one
// failing step per case is enough.
bool fail_once = false;
// The depth that LoggingSurface::GetPixelFormat reports. `start_afresh` sets it for each case.
DWORD display_bit_count = 32;

// Appends each call to `calls` before deciding its result, so a failing call still shows in the
// log. With `fail_once` set, the first match clears `failing_call`, and any later call of that
// name returns DD_OK.
HRESULT record(const std::string& call) {
    calls.push_back(call);
    if (call != failing_call)
        return DD_OK;
    if (fail_once)
        failing_call.clear();
    return DDERR_GENERIC;
}

// AddRef and Release return 1 without logging. Only the DirectDraw object's Release appears in
// `calls`, so the failure tests can count releases of that one object.
class LoggingPalette : public IDirectDrawPalette {
  public:
    STDMETHOD_(HRESULT, QueryInterface)(REFIID, void**) override { return E_NOINTERFACE; }
    STDMETHOD_(ULONG, AddRef)() override { return 1; }
    STDMETHOD_(ULONG, Release)() override { return 1; }
    STDMETHOD(GetCaps)(LPDWORD) override { return E_NOTIMPL; }
    STDMETHOD(GetEntries)(DWORD, DWORD, DWORD, LPPALETTEENTRY) override { return E_NOTIMPL; }
    STDMETHOD(Initialize)(LPDIRECTDRAW, DWORD, LPPALETTEENTRY) override { return E_NOTIMPL; }
    STDMETHOD(SetEntries)(DWORD, DWORD, DWORD, LPPALETTEENTRY) override { return E_NOTIMPL; }
};

// Keeps the handle given to SetHWnd so the tests can check that the clipper was bound to
// `saver_window`.
class LoggingClipper : public IDirectDrawClipper {
  public:
    HWND window = nullptr;
    STDMETHOD_(HRESULT, QueryInterface)(REFIID, void**) override { return E_NOINTERFACE; }
    STDMETHOD_(ULONG, AddRef)() override { return 1; }
    STDMETHOD_(ULONG, Release)() override { return 1; }
    STDMETHOD(GetClipList)(LPRECT, LPRGNDATA, LPDWORD) override { return E_NOTIMPL; }
    STDMETHOD(GetHWnd)(HWND*) override { return E_NOTIMPL; }
    STDMETHOD(Initialize)(LPDIRECTDRAW, DWORD) override { return E_NOTIMPL; }
    STDMETHOD(IsClipListChanged)(WINBOOL*) override { return E_NOTIMPL; }
    STDMETHOD(SetClipList)(LPRGNDATA, DWORD) override { return E_NOTIMPL; }
    STDMETHOD(SetHWnd)(DWORD, HWND handle) override {
        window = handle;
        return record("SetHWnd");
    }
};

// Records the palette and clipper attached to it, so the tests can tell which surface got which.
// The depth comes from `display_bit_count`.
class LoggingSurface : public FakeSurface {
  public:
    IDirectDrawPalette* palette = nullptr;
    IDirectDrawClipper* clipper = nullptr;
    STDMETHOD(GetPixelFormat)(LPDDPIXELFORMAT format) override {
        const DWORD masks[][3] = {{0, 0, 0}, {0xF800, 0x07E0, 0x001F}, {0xFF0000, 0xFF00, 0xFF}};
        // 16 bits picks mask set 1, and 24 or more (64 included) picks set 2. Every other depth
        // (1, 4, 8, 15) gets all-zero masks.
        const int set = display_bit_count == 16 ? 1 : display_bit_count >= 24 ? 2 : 0;
        // Only 8 bits is flagged palette-indexed. For example, 15 bits reports DDPF_RGB with zero
        // masks, and 4 bits reports DDPF_RGB as well.
        format->dwFlags = display_bit_count == 8 ? DDPF_PALETTEINDEXED8 : DDPF_RGB;
        format->dwRGBBitCount = display_bit_count;
        format->dwRBitMask = masks[set][0];
        format->dwGBitMask = masks[set][1];
        format->dwBBitMask = masks[set][2];
        return record("GetPixelFormat");
    }
    STDMETHOD(SetPalette)(LPDIRECTDRAWPALETTE given) override {
        palette = given;
        return record("SetPalette");
    }
    STDMETHOD(SetClipper)(LPDIRECTDRAWCLIPPER given) override {
        clipper = given;
        return record("SetClipper");
    }
};

// Holds both surfaces, the palette and the clipper as members. The pointers it hands out live as
// long as the test's local object, and tests compare the display's pointers with these addresses.
class LoggingDirectDraw : public FakeDirectDraw {
  public:
    LoggingSurface primary, offscreen;
    LoggingPalette palette;
    LoggingClipper clipper;
    HWND cooperative_window = nullptr;
    DWORD cooperative_flags = 0;
    DWORD palette_flags = 0;
    PALETTEENTRY palette_entries[256] = {};
    DDSURFACEDESC primary_description = {}, offscreen_description = {};

    // Logs directly instead of through `record`, so releasing can never be made to fail. Each
    // "Release" in `calls` is one release of this object.
    STDMETHOD_(ULONG, Release)() override {
        calls.push_back("Release");
        return 0;
    }
    STDMETHOD(SetCooperativeLevel)(HWND window, DWORD flags) override {
        cooperative_window = window;
        cooperative_flags = flags;
        return record("SetCooperativeLevel");
    }
    STDMETHOD(CreateSurface)
    (LPDDSURFACEDESC description, LPDIRECTDRAWSURFACE* surface, IUnknown*) override {
        // The caps decide which description is kept. A second frame request overwrites
        // `offscreen_description`, so after a fall-back the test sees the last size asked for.
        const bool is_primary = (description->ddsCaps.dwCaps & DDSCAPS_PRIMARYSURFACE) != 0;
        (is_primary ? primary_description : offscreen_description) = *description;
        *surface = is_primary ? static_cast<IDirectDrawSurface*>(&primary) : &offscreen;
        return record(is_primary ? "CreateSurface primary" : "CreateSurface frame");
    }
    STDMETHOD(CreatePalette)
    (DWORD flags, LPPALETTEENTRY entries, LPDIRECTDRAWPALETTE* created, IUnknown*) override {
        palette_flags = flags;
        // Reads exactly 256 entries, so the code under test must pass a full table with
        // DDPCAPS_8BIT.
        std::copy(entries, entries + 256, palette_entries);
        *created = &palette;
        return record("CreatePalette");
    }
    STDMETHOD(CreateClipper)(DWORD, LPDIRECTDRAWCLIPPER* created, IUnknown*) override {
        *created = &clipper;
        return record("CreateClipper");
    }
};

// What the replaced DirectDrawCreate hands out; `start_afresh` points it at the case's object.
LoggingDirectDraw* device = nullptr;

// Expects the default driver and no aggregation. The object is written to `created` even when
// `record` fails, so AFailedDirectDrawCreateReleasesNothing checks that set-up goes by the result
// code.
HRESULT WINAPI fake_direct_draw_create(GUID* driver, IDirectDraw** created, IUnknown* outer) {
    EXPECT_EQ(driver, nullptr);
    EXPECT_EQ(outer, nullptr);
    *created = device;
    return record("DirectDrawCreate");
}

// ddraw.dll, as the saver loads it: LoadLibraryA of the system directory's file, then
// GetProcAddress of "DirectDrawCreate". Both answer with this program and the stand-in.
HMODULE WINAPI load_library(LPCSTR name);
// Both replacements are declared before the patches because each ImportPatch needs their addresses
// at static initialisation.
FARPROC WINAPI find_function(HMODULE module, LPCSTR name);
// Replaces kernel32's LoadLibraryA and GetProcAddress entries in this program's import table.
// `start_afresh` asserts both were found before any case runs.
ImportPatch load_library_patch("kernel32.dll", "LoadLibraryA",
                               reinterpret_cast<const void*>(&load_library));
ImportPatch find_function_patch("kernel32.dll", "GetProcAddress",
                                reinterpret_cast<const void*>(&find_function));

HMODULE WINAPI load_library(LPCSTR name) {
    const std::string path = name;
    // The size check keeps `path.size() - 10` from underflowing. The comparison ignores case, so
    // "C:\Windows\System32\DDRAW.DLL" matches, while a bare "ddraw.dll" has no backslash and goes
    // to the real loader.
    if (path.size() >= 10 && _stricmp(path.c_str() + path.size() - 10, "\\ddraw.dll") == 0)
        return GetModuleHandleW(nullptr);
    // Any other library goes to the saved, unpatched LoadLibraryA.
    return load_library_patch.original<decltype(&LoadLibraryA)>()(name);
}

FARPROC WINAPI find_function(HMODULE module, LPCSTR name) {
    // GetProcAddress also accepts an ordinal, a value with a zero high word. That value is not a
    // string pointer, so it is passed on without being read.
    if (module == GetModuleHandleW(nullptr) && HIWORD(reinterpret_cast<ULONG_PTR>(name)) != 0 &&
        std::string(name) == "DirectDrawCreate")
        return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&fake_direct_draw_create));
    return find_function_patch.original<decltype(&GetProcAddress)>()(module, name);
}

// A fixed handle value that the tests compare with what reached SetCooperativeLevel, SetHWnd and
// the window procedure.
const HWND saver_window = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(0x4321));

// A display not yet set up, an empty world, and `fake` as what DirectDrawCreate gives.
void start_afresh(LoggingDirectDraw& fake, DWORD bit_count, const char* failing = "") {
    // An ASSERT in a void helper returns only from this helper; the calling test still runs,
    // marked failed.
    ASSERT_TRUE(load_library_patch.found() && find_function_patch.found());
    device = &fake;
    calls.clear();
    failing_call = failing;
    fail_once = false;
    display_bit_count = bit_count;
    // `the_display()` is shared by every test, so each field the set-up reads or writes is put
    // back here. Otherwise the guard against a second set-up would skip the case.
    DisplayState& display = the_display();
    display.primary_monitor = {0, 0, 1920, 1080};
    display.scale_setting = ScaleSetting{};
    // Brings the frame multiple back to 1 after a test that enlarged it.
    use_frame_multiple(1);
    display.enlarged_frame.reset();
    // Without this the world from an earlier case would count as already set up.
    display.world_set_up = false;
    display.direct_draw = nullptr;
    display.primary_surface = nullptr;
    display.offscreen_surface = nullptr;
    display.frame_clipper = nullptr;
    display.frame_palette = nullptr;
    display.depth_unsupported = false;
    display.window = saver_window;
    display.pixel_format = PixelFormatInfo{};
    // With the count at 0, a count above 0 afterwards proves this set-up filled the world.
    the_world().count = 0; // a set-up fills the world again
}

// The order at 16, 24 and 32 bits, where no palette calls are made.
const std::vector<std::string> calls_at_32_bits = {
    "DirectDrawCreate", "SetCooperativeLevel", "CreateSurface primary",
    "GetPixelFormat",   "CreateSurface frame", "CreateClipper",
    "SetHWnd",          "SetClipper"};
// At 8 bits the palette is made and attached to the primary surface right after GetPixelFormat,
// before the frame surface exists.
const std::vector<std::string> calls_at_8_bits = {
    "DirectDrawCreate", "SetCooperativeLevel", "CreateSurface primary", "GetPixelFormat",
    "CreatePalette",    "SetPalette",          "CreateSurface frame",   "CreateClipper",
    "SetHWnd",          "SetClipper"};

TEST(DisplaySetup, AtEachDepthEveryObjectIsMadeInOrderAndTheWorldIsSetUp) {
    const struct {
        DWORD bits;
        const std::vector<std::string>* calls;
        // This is `bits / 8` for each case: 8 gives 1 and 32 gives 4.
        uint32_t bytes_per_pixel;
    } cases[] = {
        {8, &calls_at_8_bits, 1},
        {16, &calls_at_32_bits, 2},
        {24, &calls_at_32_bits, 3},
        {32, &calls_at_32_bits, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bits << " bits per pixel");
        LoggingDirectDraw direct_draw;
        start_afresh(direct_draw, c.bits);
        setup_display();
        const DisplayState& display = the_display();
        EXPECT_EQ(calls, *c.calls);
        EXPECT_EQ(display.direct_draw, &direct_draw);
        EXPECT_FALSE(display.depth_unsupported);
        EXPECT_EQ(display.pixel_format.bytes_per_pixel, c.bytes_per_pixel);
        EXPECT_GT(the_world().count, 0) << "the world is not set up";
        EXPECT_EQ(direct_draw.cooperative_window, saver_window);
        EXPECT_EQ(direct_draw.cooperative_flags, DWORD(DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN));
        EXPECT_EQ(direct_draw.primary_description.dwFlags, DWORD(DDSD_CAPS));
        EXPECT_EQ(direct_draw.offscreen_description.dwFlags,
                  DWORD(DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH));
        // At frame multiple 1 the frame surface is 640x480 at every depth.
        EXPECT_EQ(direct_draw.offscreen_description.dwWidth, 640u);
        EXPECT_EQ(direct_draw.offscreen_description.dwHeight, 480u);
        EXPECT_EQ(direct_draw.offscreen_description.ddsCaps.dwCaps, DWORD(DDSCAPS_OFFSCREENPLAIN));
        EXPECT_EQ(direct_draw.clipper.window, saver_window);
        EXPECT_EQ(direct_draw.primary.clipper, &direct_draw.clipper);
        // Only the 8-bit case attaches a palette to the primary surface.
        EXPECT_EQ(direct_draw.primary.palette, c.bits == 8 ? &direct_draw.palette : nullptr);
    }
}

TEST(DisplaySetup, TheEightBitPaletteIsTheThreeThreeTwoPalette) {
    LoggingDirectDraw direct_draw;
    start_afresh(direct_draw, 8);
    setup_display();
    EXPECT_EQ(direct_draw.palette_flags, DWORD(DDPCAPS_8BIT));
    // In a 3-3-2 palette, index 0xE0 sets only the top three (red) bits, so it is full red. Index
    // 0x01 is blue's two-bit value 1, which is 255 / 3 = 85.
    const PALETTEENTRY& red = direct_draw.palette_entries[0xE0];
    const PALETTEENTRY& white = direct_draw.palette_entries[0xFF];
    const PALETTEENTRY& dark_blue = direct_draw.palette_entries[0x01];
    EXPECT_TRUE(red.peRed == 255 && red.peGreen == 0 && red.peBlue == 0);
    EXPECT_TRUE(white.peRed == 255 && white.peGreen == 255 && white.peBlue == 255);
    EXPECT_TRUE(dark_blue.peRed == 0 && dark_blue.peGreen == 0 && dark_blue.peBlue == 85);
}

// Whatever fails after the DirectDraw object exists, that object alone is released, once; no
// frame surface, clipper or world follows; the state shows the set-up failure text.
TEST(DisplaySetup, AFailureAtAnyStepReleasesTheObjectOnceAndSetsNothingUp) {
    const struct {
        const char* failing;
        DWORD bits;
    } cases[] = {
        {"SetCooperativeLevel", 32}, {"CreateSurface primary", 32},
        {"GetPixelFormat", 32},      {"CreatePalette", 8},
        {"SetPalette", 8},           {"CreateSurface frame", 32},
        {"CreateClipper", 32},       {"SetHWnd", 32},
        {"SetClipper", 8},
    };
    // The cases cover every call in both orders. The palette calls run at 8 bits, and SetClipper,
    // the last call, also at 8 bits.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failing);
        LoggingDirectDraw direct_draw;
        start_afresh(direct_draw, c.bits, c.failing);
        setup_display();
        const std::vector<std::string>& all = c.bits == 8 ? calls_at_8_bits : calls_at_32_bits;
        // The expected log is every call up to and including the failing one, then one Release.
        // The failing name must be in the list, or `find` returns end and `+ 1` runs past it.
        std::vector<std::string> expected(all.begin(),
                                          std::find(all.begin(), all.end(), c.failing) + 1);
        expected.push_back("Release");
        EXPECT_EQ(calls, expected);
        EXPECT_EQ(the_display().direct_draw, nullptr);
        // Only an unsupported depth sets this flag; the other failures keep the general set-up
        // failure text.
        EXPECT_FALSE(the_display().depth_unsupported) << "the wrong failure text";
        EXPECT_EQ(the_world().count, 0) << "a world without a display";
    }
}

// With no DirectDraw object, nothing is released, so the log holds the one call.
TEST(DisplaySetup, AFailedDirectDrawCreateReleasesNothing) {
    LoggingDirectDraw direct_draw;
    start_afresh(direct_draw, 32, "DirectDrawCreate");
    setup_display();
    EXPECT_EQ(calls, std::vector<std::string>{"DirectDrawCreate"});
    EXPECT_EQ(the_display().direct_draw, nullptr);
    EXPECT_FALSE(the_display().depth_unsupported);
}

TEST(DisplaySetup, UnsupportedDepthsStopAfterThePixelFormat) {
    // 64 bits gets the 24-bit mask set and still stops, and 15 bits gets RGB with zero masks. None
    // of these depths reaches CreatePalette or the frame surface.
    for (const DWORD bits : {1u, 4u, 15u, 64u}) {
        SCOPED_TRACE(testing::Message() << bits << " bits per pixel");
        LoggingDirectDraw direct_draw;
        start_afresh(direct_draw, bits);
        setup_display();
        EXPECT_EQ(calls,
                  (std::vector<std::string>{"DirectDrawCreate", "SetCooperativeLevel",
                                            "CreateSurface primary", "GetPixelFormat", "Release"}));
        EXPECT_EQ(the_display().direct_draw, nullptr);
        EXPECT_TRUE(the_display().depth_unsupported) << "the wrong failure text";
        EXPECT_EQ(the_world().count, 0);
    }
}

// An enlarged frame: the same calls, a frame surface of the enlarged size centred on the screen,
// and the world-sized frame in memory that the step plots into.
TEST(DisplaySetup, AnEnlargedFrameGetsASurfaceOfItsSizeAndFramesInMemory) {
    // With multiple 2 on the 1920x1080 monitor, the surface is 1280x960. Its left edge is (1920 −
    // 1280) / 2 = 320 and its top is (1080 − 960) / 2 = 60, so the right edge is 1600 and the
    // bottom 1020.
    for (const DWORD bits : {8u, 16u, 24u, 32u}) {
        SCOPED_TRACE(testing::Message() << bits << " bits per pixel");
        LoggingDirectDraw direct_draw;
        start_afresh(direct_draw, bits);
        use_frame_multiple(2);
        setup_display();
        const DisplayState& display = the_display();
        EXPECT_EQ(calls, bits == 8 ? calls_at_8_bits : calls_at_32_bits);
        EXPECT_EQ(direct_draw.offscreen_description.dwWidth, 1280u);
        EXPECT_EQ(direct_draw.offscreen_description.dwHeight, 960u);
        EXPECT_EQ(display.dest_rect.left, 320);
        EXPECT_EQ(display.dest_rect.top, 60);
        EXPECT_EQ(display.dest_rect.right, 1600);
        EXPECT_EQ(display.dest_rect.bottom, 1020);
        EXPECT_EQ(display.source_rect.right, 1280);
        EXPECT_EQ(display.source_rect.bottom, 960);
        ASSERT_NE(display.enlarged_frame, nullptr);
        // The memory frame keeps the world's 640x480 size at each depth; only the surface is
        // enlarged.
        EXPECT_EQ(display.enlarged_frame->target().width, 640u);
        EXPECT_EQ(display.enlarged_frame->target().height, 480u);
        EXPECT_EQ(display.enlarged_frame->format().bytes_per_pixel, bits / 8);
    }
}

// Display memory too small for the enlarged surface: the frame at its own size instead.
TEST(DisplaySetup, AnEnlargedSurfaceThatCannotBeMadeFallsBackToTheFrameSize) {
    LoggingDirectDraw direct_draw;
    start_afresh(direct_draw, 32, "CreateSurface frame");
    // Only the first frame request fails, so the second, smaller one succeeds.
    fail_once = true;
    // Multiple 3 asks for 1920x1440 first. After that fails, the frame falls back to 640x480,
    // placed at (1920 − 640) / 2 = 640 and (1080 − 480) / 2 = 300.
    use_frame_multiple(3);
    setup_display();
    const DisplayState& display = the_display();
    std::vector<std::string> expected = calls_at_32_bits;
    // The log gets one extra "CreateSurface frame" for the failed enlarged request, placed before
    // the successful one.
    expected.insert(std::find(expected.begin(), expected.end(), "CreateSurface frame"),
                    "CreateSurface frame");
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(display.direct_draw, &direct_draw);
    EXPECT_EQ(frame_multiple(display), 1u);
    EXPECT_EQ(display.enlarged_frame, nullptr);
    EXPECT_EQ(direct_draw.offscreen_description.dwWidth, 640u);
    EXPECT_EQ(direct_draw.offscreen_description.dwHeight, 480u);
    EXPECT_EQ(display.dest_rect.left, 640);
    EXPECT_EQ(display.dest_rect.top, 300);
    EXPECT_EQ(display.source_rect.right, 640);
    EXPECT_EQ(display.source_rect.bottom, 480);
    EXPECT_GT(the_world().count, 0);
}

TEST(DisplaySetup, ASecondSetUpCallsNothing) {
    LoggingDirectDraw direct_draw;
    start_afresh(direct_draw, 32);
    setup_display();
    ASSERT_EQ(the_display().direct_draw, &direct_draw);
    // Clearing the log here leaves only what the second set-up and the releases add.
    calls.clear();
    setup_display();
    EXPECT_TRUE(calls.empty());
    release_display();
    EXPECT_EQ(calls, std::vector<std::string>{"Release"});
    EXPECT_EQ(the_display().direct_draw, nullptr);
    // After the first release `direct_draw` is null, so a second release must not log another
    // "Release".
    release_display();
    EXPECT_EQ(calls, std::vector<std::string>{"Release"}) << "released twice";
}

// A screen smaller than the frame shows the frame's middle: only that part is blitted, to the
// whole screen.
TEST(DisplaySetup, ASmallScreenShowsTheMiddleOfTheFrame) {
    LoggingDirectDraw direct_draw;
    start_afresh(direct_draw, 32);
    DisplayState& display = the_display();
    display.primary_monitor = {0, 0, 600, 400};
    use_frame_multiple(1);
    setup_display();
    EXPECT_EQ(direct_draw.offscreen_description.dwWidth, 640u);
    EXPECT_EQ(direct_draw.offscreen_description.dwHeight, 480u);
    // A 600x400 screen cuts (640 − 600) / 2 = 20 columns and (480 − 400) / 2 = 40 rows from each
    // side, leaving the rectangle 20,40 to 620,440.
    const RECT middle = {20, 40, 620, 440};
    const RECT screen = {0, 0, 600, 400};
    EXPECT_TRUE(EqualRect(&display.source_rect, &middle));
    EXPECT_TRUE(EqualRect(&display.dest_rect, &screen));
}

// A change of the display mode (a game, a new monitor) sets the display up again for the screen
// as it is now, with the frame placed and enlarged for it as at the start; the world goes on, set
// up once. A set-up that failed before gets its second chance there.
TEST(DisplayChange, TheDisplayIsSetUpAgainForTheNewScreen) {
    // The new screen is the real one, so the expected multiple and layout below are computed from
    // these metrics.
    const int screen_width = GetSystemMetrics(SM_CXSCREEN);
    const int screen_height = GetSystemMetrics(SM_CYSCREEN);
    const struct {
        const char* what;
        const char* failing_at_start;
        bool enlarge;
    } cases[] = {
        {"at its own size", "", false},
        {"enlarged as the setting asks", "", true},
        {"after a set-up that failed", "CreateSurface frame", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LoggingDirectDraw direct_draw;
        start_afresh(direct_draw, 32, c.failing_at_start);
        // In the failing case the first set-up fails and the one at the display change succeeds,
        // which is that case's second chance.
        fail_once = true;
        DisplayState& display = the_display();
        // The screen size before the change, which the change replaces with the real one.
        display.primary_monitor = {0, 0, 3000, 2000}; // the screen before the change
        if (c.enlarge)
            display.scale_setting = ScaleSetting{true, 0}; // the largest that fits
        // Multiple 4 is the start's enlargement; after the change the multiple is worked out again
        // for the real screen.
        use_frame_multiple(c.enlarge ? 4 : 1);
        setup_display();
        const int32_t particles = the_world().count;
        // Particles exist exactly when nothing was made to fail at the start.
        ASSERT_EQ(particles > 0, c.failing_at_start[0] == '\0');
        calls.clear();

        // The wParam gives 32 bits per pixel; MAKELPARAM packs the width into the low word and the
        // height into the high word.
        animation_window_proc(saver_window, WM_DISPLAYCHANGE, 32,
                              MAKELPARAM(screen_width, screen_height));
        stop_frame_timer();

        std::vector<std::string> expected = calls_at_32_bits;
        // After a failed start the object was already released, so only a working display is
        // released before the new set-up.
        if (particles > 0)
            expected.insert(expected.begin(), "Release"); // the old display goes first
        EXPECT_EQ(calls, expected);
        ASSERT_EQ(display.direct_draw, &direct_draw);
        EXPECT_GT(the_world().count, 0);
        if (particles > 0) {
            // An unchanged count shows the world went on rather than being set up again.
            EXPECT_EQ(the_world().count, particles) << "the world was set up twice";
        }
        // Enlarging is worked out again with the same setting for the real screen; otherwise the
        // multiple stays 1.
        const int multiple =
            c.enlarge ? saver_frame_multiple(ScaleSetting{true, 0}, screen_width, screen_height)
                      : 1;
        EXPECT_EQ(frame_multiple(display), static_cast<uint32_t>(multiple));
        EXPECT_EQ(display.enlarged_frame != nullptr, multiple > 1);
        // The expected destination rectangle comes from the same layout function, so the check
        // holds for any real screen size.
        const FrameLayout layout =
            lay_out_frame(FrameScale{multiple, 1}, screen_width, screen_height);
        const RECT dest = {layout.shown.x, layout.shown.y, layout.shown.x + layout.shown.width,
                           layout.shown.y + layout.shown.height};
        EXPECT_TRUE(EqualRect(&display.dest_rect, &dest))
            << display.dest_rect.left << "," << display.dest_rect.top << " for a screen of "
            << screen_width << "x" << screen_height;
    }
}

} // namespace
