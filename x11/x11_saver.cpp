// The saver's event loop. One thread waits in poll() on three descriptors: the X connection, a
// timerfd that ticks once per frame period, and a signalfd for SIGTERM and SIGINT. A tick asks
// for a frame; the frame is drawn when the previous shared-memory copy has completed.
//
// Sections: clock and descriptors, window events, drawing, the loop.
#include "x11/x11_saver.h"

#include "core/frame.h"
#include "core/frame_placement.h"
#include "core/frame_scaling.h"
#include "core/monotonic_clock.h"
#include "core/world_geometry.h"
#include "core/world_setup.h"
#include "x11/frame_rate.h"
#include "x11/x11_errors.h"
#include "x11/x11_presenter.h"
#include "x11/x11_window.h"

#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <poll.h>
#include <sys/signalfd.h>
#include <sys/timerfd.h>
#include <unistd.h>
#include <vector>

namespace {

// ---- Clock and descriptors -------------------------------------------------------------------

// A periodic timer of the frame period; -1 when the period is 0 (frames as fast as they go) or
// no timer could be made.
int open_frame_timer(long delay_us) {
    if (delay_us == 0)
        return -1;
    int timer = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (timer < 0)
        return -1;
    itimerspec period{};
    period.it_interval.tv_sec = delay_us / 1000000;
    period.it_interval.tv_nsec = (delay_us % 1000000) * 1000;
    period.it_value = period.it_interval;
    timerfd_settime(timer, 0, &period, nullptr);
    return timer;
}

// SIGTERM and SIGINT arrive as readable data instead of interrupting Xlib.
int open_stop_signals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    sigprocmask(SIG_BLOCK, &signals, nullptr);
    return signalfd(-1, &signals, SFD_NONBLOCK | SFD_CLOEXEC);
}

void drain(int descriptor, size_t record_size) {
    char buffer[sizeof(signalfd_siginfo)];
    while (read(descriptor, buffer, record_size) > 0) {
    }
}

// ---- Layout ----------------------------------------------------------------------------------

// One frame in the window: where it goes and at which scale.
struct ShownFrame {
    FramePlacement placement;
    FrameScale scale;
};

// Where the window shows frames: one centred on each monitor it spans, else one in its centre;
// each scaled for its part of the window.
std::vector<ShownFrame> lay_out_frames(const SaverWindow& saver, int requested_scale) {
    std::vector<PlacementRect> areas = {{0, 0, saver.width, saver.height}};
    if (saver.spans_monitors)
        areas = frame_areas(window_in_root(saver), query_monitors(saver.display));
    std::vector<ShownFrame> frames;
    for (const PlacementRect& area : areas) {
        ShownFrame frame;
        frame.scale = choose_frame_scale(requested_scale, area.width, area.height);
        frame.placement =
            place_frame(area.width, area.height, scaled_length(world_width, frame.scale),
                        scaled_length(world_height, frame.scale));
        frame.placement.shown.x += area.x;
        frame.placement.shown.y += area.y;
        frames.push_back(frame);
    }
    return frames;
}

// ---- Window events ---------------------------------------------------------------------------

struct LoopState {
    bool running = true;
    bool failed = false;
    bool frame_wanted = true;    // the first frame is drawn at once
    bool borders_stale = true;   // the window outside the frames needs painting black
    bool repaint_wanted = false; // show the current image again without stepping
    bool layout_stale = true;    // the window changed: where the frames go is to be worked out
    bool scaled_stale = false;   // new scaled images wait for the frame
    std::vector<ShownFrame> frames;
    long frames_presented = 0;
};

void handle_window_event(const SaverOptions& options, SaverWindow& saver, const XEvent& event,
                         LoopState& state) {
    switch (event.type) {
    case Expose:
        if (event.xexpose.count == 0) {
            state.borders_stale = true;
            state.repaint_wanted = true;
        }
        break;
    case ConfigureNotify:
        // Moves count too: they can take the window to other monitors.
        if (event.xconfigure.window == saver.window) {
            saver.width = event.xconfigure.width;
            saver.height = event.xconfigure.height;
            state.layout_stale = true;
        }
        break;
    case DestroyNotify:
        if (event.xdestroywindow.window == saver.window) {
            saver.window = 0; // nothing left to give back
            state.running = false;
        }
        break;
    case ClientMessage:
        if (static_cast<Atom>(event.xclient.data.l[0]) == saver.delete_window_atom)
            state.running = false;
        break;
    case KeyPress: {
        const KeySym key = XLookupKeysym(const_cast<XKeyEvent*>(&event.xkey), 0);
        if (options.fullscreen || key == XK_q || key == XK_Escape)
            state.running = false;
        break;
    }
    case ButtonPress:
        if (options.fullscreen)
            state.running = false;
        break;
    case MotionNotify:
        if (options.fullscreen &&
            pointer_travel_ends_saver(saver.pointer_reference,
                                      {event.xmotion.x_root, event.xmotion.y_root}))
            state.running = false;
        break;
    default:
        break;
    }
}

// An error about the saver's own window means the window went away: a normal end. Any other
// error is a failure.
void judge_x_errors(Display* display, const SaverWindow& saver, LoopState& state) {
    const XErrorRecord error = take_x_error();
    if (!error.happened)
        return;
    state.running = false;
    const bool window_gone = (error.error_code == BadWindow || error.error_code == BadDrawable) &&
                             (saver.window == 0 || error.resource == saver.window);
    if (window_gone)
        return;
    char text[256];
    std::fprintf(stderr, "zafimu: %s\n", describe_x_error(display, error, text, sizeof text));
    state.failed = true;
}

// ---- Drawing ---------------------------------------------------------------------------------

XRectangle x_rectangle(const PlacementRect& rect) {
    return {static_cast<short>(rect.x), static_cast<short>(rect.y),
            static_cast<unsigned short>(rect.width), static_cast<unsigned short>(rect.height)};
}

// Everything outside the frames goes black; the frames themselves are not touched, so they do not
// flicker.
void paint_borders(Display* display, const SaverWindow& saver, GC gc,
                   const std::vector<ShownFrame>& frames) {
    Region outside = XCreateRegion();
    XRectangle whole = x_rectangle({0, 0, saver.width, saver.height});
    XUnionRectWithRegion(&whole, outside, outside);
    for (const ShownFrame& frame : frames) {
        Region shown = XCreateRegion();
        XRectangle rect = x_rectangle(frame.placement.shown);
        XUnionRectWithRegion(&rect, shown, shown);
        XSubtractRegion(outside, shown, outside);
        XDestroyRegion(shown);
    }
    XSetRegion(display, gc, outside);
    XSetForeground(display, gc, 0);
    XFillRectangle(display, saver.window, gc, 0, 0, whole.width, whole.height);
    XSetClipMask(display, gc, None);
    XDestroyRegion(outside);
}

void draw_frame_rate(Display* display, const SaverWindow& saver, GC gc, XFontStruct* font,
                     double rate) {
    char text[32];
    const int length = std::snprintf(text, sizeof text, "%6.1f fps", rate);
    XSetForeground(display, gc, encode_pixel(saver.fit.format, 255, 255, 255));
    XSetBackground(display, gc, 0);
    const int ascent = font != nullptr ? font->ascent : 10;
    XDrawImageString(display, saver.window, gc, 8, 8 + ascent, text, length);
}

// Steps the world into the image when a frame is wanted, then shows the image.
void present_frame(const SaverOptions& options, const SaverWindow& saver, FramePresenter& presenter,
                   GC gc, XFontStruct* font, FrameRateMeter& meter, LoopState& state) {
    const bool step = state.frame_wanted;
    if (step)
        render_frame_into(the_world(), presenter.target(), saver.fit.format);
    if (step || state.scaled_stale)
        presenter.scale_frame(saver.fit.format);
    state.scaled_stale = false;
    for (const ShownFrame& frame : state.frames)
        presenter.present(saver.window, gc, frame.placement, frame.scale);
    state.repaint_wanted = false;
    if (!step)
        return;
    state.frame_wanted = options.delay_us == 0;
    ++state.frames_presented;
    meter.count_frame(monotonic_us());
    if (options.show_fps)
        draw_frame_rate(saver.display, saver, gc, font, meter.rate());
    if (options.frame_limit > 0 && state.frames_presented >= options.frame_limit)
        state.running = false;
}

// ---- The loop --------------------------------------------------------------------------------

int run_loop(const SaverOptions& options, SaverWindow& saver, FramePresenter& presenter,
             int stop_signals) {
    Display* display = saver.display;
    setup_world(the_world(), the_pools(), embedded_picture());

    GC gc = XCreateGC(display, saver.window, 0, nullptr);
    XFontStruct* font = nullptr;
    if (options.show_fps) {
        font = XLoadQueryFont(display, "fixed");
        if (font != nullptr)
            XSetFont(display, gc, font->fid);
    }
    FrameRateMeter meter;

    const int timer = open_frame_timer(options.delay_us);
    LoopState state;
    if (stop_signals < 0 || (options.delay_us > 0 && timer < 0)) {
        std::perror("zafimu: cannot set up the frame timer or signal handling");
        state.running = false;
        state.failed = true;
    }

    while (state.running) {
        while (state.running && XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (!presenter.handle_event(event))
                handle_window_event(options, saver, event, state);
        }
        judge_x_errors(display, saver, state);
        if (!state.running)
            break;

        // The scaled images change with the layout, so not while the server still reads them.
        if (state.layout_stale && presenter.ready()) {
            state.frames = lay_out_frames(saver, options.scale);
            state.layout_stale = false;
            state.borders_stale = true;
            state.repaint_wanted = true;
            state.scaled_stale = true;
            std::vector<FrameScale> scales;
            for (const ShownFrame& frame : state.frames)
                scales.push_back(frame.scale);
            std::string error;
            if (!presenter.prepare_scales(scales, error)) {
                std::fprintf(stderr, "zafimu: %s\n", error.c_str());
                state.failed = true;
                break;
            }
        }
        if (state.borders_stale) {
            paint_borders(display, saver, gc, state.frames);
            state.borders_stale = false;
        }
        if ((state.frame_wanted || state.repaint_wanted) && presenter.ready()) {
            present_frame(options, saver, presenter, gc, font, meter, state);
            XFlush(display);
        }

        // Waiting blocks unless there is something to do at once: another frame (a period of
        // 0), or events that Xlib already read while writing (it reads to avoid a deadlock),
        // which would not wake poll(). The signals are looked at either way.
        const bool more_now = ((state.frame_wanted || state.repaint_wanted) && presenter.ready()) ||
                              XEventsQueued(display, QueuedAlready) > 0;
        pollfd waits[3] = {
            {ConnectionNumber(display), POLLIN, 0}, {stop_signals, POLLIN, 0}, {timer, POLLIN, 0}};
        const nfds_t wait_count = timer >= 0 ? 3 : 2;
        if (poll(waits, wait_count, more_now ? 0 : -1) < 0 && errno != EINTR) {
            std::perror("zafimu: poll");
            state.failed = true;
            break;
        }
        if (waits[1].revents & POLLIN) {
            drain(stop_signals, sizeof(signalfd_siginfo));
            state.running = false;
        }
        if (timer >= 0 && (waits[2].revents & POLLIN)) {
            drain(timer, sizeof(uint64_t));
            state.frame_wanted = true;
        }
    }

    if (timer >= 0)
        close(timer);
    if (font != nullptr)
        XFreeFont(display, font);
    XFreeGC(display, gc);
    return state.failed ? 1 : 0;
}

} // namespace

int run_saver(const SaverOptions& options) {
    // Blocked from the start, so that a stop request during set-up also ends in an orderly way.
    const int stop_signals = open_stop_signals();
    const char* name = options.display_name.empty() ? nullptr : options.display_name.c_str();
    Display* display = XOpenDisplay(name);
    if (display == nullptr) {
        std::fprintf(stderr, "zafimu: cannot open display '%s'\n", XDisplayName(name));
        if (stop_signals >= 0)
            close(stop_signals);
        return 1;
    }
    install_x_error_handler();

    SaverWindow saver;
    FramePresenter presenter;
    std::string error;
    int status = 1;
    if (!open_saver_window(display, options, saver, error)) {
        std::fprintf(stderr, "zafimu: %s\n", error.c_str());
    } else if (!presenter.create(display, saver.visual, saver.depth, options.use_shm, error)) {
        std::fprintf(stderr, "zafimu: %s\n", error.c_str());
    } else {
        status = run_loop(options, saver, presenter, stop_signals);
    }
    presenter.destroy();
    close_saver_window(saver);
    XCloseDisplay(display);
    if (stop_signals >= 0)
        close(stop_signals);
    return status;
}
