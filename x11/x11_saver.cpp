// The saver's event loop. One thread waits in poll() on three descriptors: the X connection, a
// timerfd that ticks once per frame period, and the pipe that a stop signal writes to. A tick
// asks for a frame; the frame is drawn when the previous shared-memory copy has completed.
//
// Sections: clock and descriptors, layout, the loop's state, window events, drawing, the loop's
// steps (events, layout, drawing, waiting), the loop, the picture, the way out.
#include "x11/x11_saver.h"

#include "core/frame_placement.h"
#include "core/frame_rate.h"
#include "core/monotonic_clock.h"
#include "core/world_setup.h"
#include "posix/broken_pipe.h"
#include "posix/chosen_picture.h"
#include "posix/error_line.h"
#include "x11/stop_signals.h"
#include "x11/x11_errors.h"
#include "x11/x11_presenter.h"
#include "x11/x11_window.h"

#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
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

// Reads a non-blocking descriptor empty.
void drain(int descriptor) {
    uint64_t buffer[16];
    while (read(descriptor, buffer, sizeof buffer) > 0) {
    }
}

// ---- Layout ----------------------------------------------------------------------------------

// The parts of the window that show a frame: one centred on each monitor it spans, else the
// whole window.
std::vector<PlacementRect> frame_areas_of(const SaverWindow& saver) {
    if (!saver.spans_monitors)
        return {{0, 0, saver.width, saver.height}};
    return frame_areas(window_in_root(saver), query_monitors(saver.display));
}

// ---- The loop's state ------------------------------------------------------------------------

enum class LoopEnd {
    running,
    finished,          // a normal end: the window went, a dismissing input, the frame limit
    stopped_by_signal, // SIGTERM, SIGINT or SIGHUP: leave without waiting for the server
    failed,
};

// What the frame needs next. Each level does the ones below it too.
enum class FrameWork {
    none,
    show,    // copy the images to the window again (it was exposed)
    rescale, // bring the scaled images up to date (they are new), then show
    step,    // draw the next frame, then rescale and show
};

struct LoopState {
    LoopEnd end = LoopEnd::running;
    FrameWork frame = FrameWork::step; // the first frame is drawn at once
    bool layout_stale = true;         // the window changed: where the frames go is to be worked out
    bool borders_stale = true;        // the window outside the frames needs painting black
    std::vector<PlacementRect> shown; // the window rectangles that show frame pixels
    long frames_presented = 0;

    bool running() const { return end == LoopEnd::running; }
    void want(FrameWork work) {
        if (work > frame)
            frame = work;
    }
    // The first reason to end is the one that counts.
    void finish(LoopEnd why) {
        if (end == LoopEnd::running)
            end = why;
    }
};

// Whether there is drawing to do now: work for the frame, and images the server no longer reads.
bool drawing_due(const LoopState& state, const FramePresenter& presenter) {
    return state.frame != FrameWork::none && presenter.ready();
}

// ---- Window events ---------------------------------------------------------------------------

void handle_window_event(const SaverOptions& options, SaverWindow& saver, const XEvent& event,
                         LoopState& state) {
    switch (event.type) {
    case Expose:
        if (event.xexpose.count == 0) {
            state.borders_stale = true;
            state.want(FrameWork::show);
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
            state.finish(LoopEnd::finished);
        }
        break;
    case ClientMessage:
        if (static_cast<Atom>(event.xclient.data.l[0]) == saver.delete_window_atom)
            state.finish(LoopEnd::finished);
        break;
    case KeyPress: {
        const KeySym key = XLookupKeysym(const_cast<XKeyEvent*>(&event.xkey), 0);
        if (options.fullscreen || key == XK_q || key == XK_Escape)
            state.finish(LoopEnd::finished);
        break;
    }
    case ButtonPress:
        if (options.fullscreen)
            state.finish(LoopEnd::finished);
        break;
    case MotionNotify:
        if (options.fullscreen &&
            pointer_travel_ends_saver(saver.pointer_reference,
                                      {event.xmotion.x_root, event.xmotion.y_root}))
            state.finish(LoopEnd::finished);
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
    const bool window_gone = (error.error_code == BadWindow || error.error_code == BadDrawable) &&
                             (saver.window == 0 || error.resource == saver.window);
    if (window_gone) {
        state.finish(LoopEnd::finished);
        return;
    }
    char text[256];
    print_error_line(saver_program, describe_x_error(display, error, text, sizeof text));
    state.finish(LoopEnd::failed);
}

// ---- Drawing ---------------------------------------------------------------------------------

XRectangle x_rectangle(const PlacementRect& rect) {
    return {static_cast<short>(rect.x), static_cast<short>(rect.y),
            static_cast<unsigned short>(rect.width), static_cast<unsigned short>(rect.height)};
}

// Everything outside the frames goes black; the frames themselves are not touched, so they do not
// flicker.
void paint_borders(Display* display, const SaverWindow& saver, GC gc,
                   const std::vector<PlacementRect>& shown_rects) {
    Region outside = XCreateRegion();
    XRectangle whole = x_rectangle({0, 0, saver.width, saver.height});
    XUnionRectWithRegion(&whole, outside, outside);
    for (const PlacementRect& shown_rect : shown_rects) {
        Region shown = XCreateRegion();
        XRectangle rect = x_rectangle(shown_rect);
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

// Does the frame's work: steps the world into the image, scales it and shows it, as far as asked.
void present_frame(const SaverOptions& options, const SaverWindow& saver, FramePresenter& presenter,
                   GC gc, XFontStruct* font, FrameRateMeter& meter, LoopState& state) {
    const bool step = state.frame == FrameWork::step;
    if (step)
        presenter.draw(the_world());
    presenter.show(saver.window, gc);
    state.frame = FrameWork::none;
    if (!step)
        return;
    if (options.delay_us == 0)
        state.want(FrameWork::step);
    ++state.frames_presented;
    meter.count_frame(monotonic_us());
    if (options.show_fps)
        draw_frame_rate(saver.display, saver, gc, font, meter.rate());
    if (options.frame_limit > 0 && state.frames_presented >= options.frame_limit)
        state.finish(LoopEnd::finished);
}

// ---- The loop's steps ------------------------------------------------------------------------

// What the loop draws with and waits on, made at its start and given back at its end.
struct LoopResources {
    GC gc = nullptr;
    XFontStruct* font = nullptr; // of the frame-rate text, with -fps
    FrameRateMeter meter;
    int stop_pipe = -1; // readable at a stop signal
    int timer = -1;     // ticks once per frame period; -1 without a period
};

// Events: handles every event waiting, then the reasons to end that came meanwhile (a stop
// signal, an X error).
void take_events(const SaverOptions& options, SaverWindow& saver, FramePresenter& presenter,
                 LoopState& state) {
    while (state.running() && !stop_requested() && XPending(saver.display) > 0) {
        XEvent event;
        XNextEvent(saver.display, &event);
        if (!presenter.handle_event(event))
            handle_window_event(options, saver, event, state);
    }
    if (stop_requested())
        state.finish(LoopEnd::stopped_by_signal);
    judge_x_errors(saver.display, saver, state);
}

// Layout: works out again where the frames go after the window changed, and makes the scaled
// images for it. They change with the layout, so not while the server still reads them.
void update_layout(const SaverOptions& options, const SaverWindow& saver, FramePresenter& presenter,
                   LoopState& state) {
    if (!state.layout_stale || !presenter.ready())
        return;
    state.layout_stale = false;
    state.borders_stale = true;
    state.want(FrameWork::rescale);
    std::string error;
    if (!presenter.fit(frame_areas_of(saver), options.scale, error)) {
        print_error_line(saver_program, error);
        state.finish(LoopEnd::failed);
        return;
    }
    state.shown = presenter.shown_rects();
}

// Drawing: the borders when they are stale, and the frame's work when it is due.
void draw_due_work(const SaverOptions& options, const SaverWindow& saver, FramePresenter& presenter,
                   LoopResources& resources, LoopState& state) {
    if (state.borders_stale) {
        paint_borders(saver.display, saver, resources.gc, state.shown);
        state.borders_stale = false;
    }
    if (drawing_due(state, presenter)) {
        present_frame(options, saver, presenter, resources.gc, resources.font, resources.meter,
                      state);
        XFlush(saver.display);
    }
}

// Waiting: blocks in poll() unless there is something to do at once: more drawing (a period of
// 0), or events that Xlib already read while writing (it reads to avoid a deadlock), which would
// not wake poll(). A stop signal wakes it through its pipe, a frame period through the timer.
void wait_for_work(Display* display, const FramePresenter& presenter,
                   const LoopResources& resources, LoopState& state) {
    const bool more_now =
        drawing_due(state, presenter) || XEventsQueued(display, QueuedAlready) > 0;
    pollfd waits[3] = {{ConnectionNumber(display), POLLIN, 0},
                       {resources.stop_pipe, POLLIN, 0},
                       {resources.timer, POLLIN, 0}};
    const nfds_t wait_count = resources.timer >= 0 ? 3 : 2;
    if (poll(waits, wait_count, more_now ? 0 : -1) < 0 && errno != EINTR) {
        print_error_line(saver_program, std::string("poll: ") + std::strerror(errno));
        state.finish(LoopEnd::failed);
        return;
    }
    if (waits[1].revents & POLLIN)
        drain(resources.stop_pipe);
    if (stop_requested())
        state.finish(LoopEnd::stopped_by_signal);
    if (resources.timer >= 0 && (waits[2].revents & POLLIN)) {
        drain(resources.timer);
        state.want(FrameWork::step);
    }
}

// ---- The loop --------------------------------------------------------------------------------

// The GC, the font with -fps, and the frame timer; false, with a line, when the timer or the stop
// signals' pipe is missing.
bool open_loop_resources(const SaverOptions& options, const SaverWindow& saver, int stop_pipe,
                         LoopResources& resources) {
    resources.gc = XCreateGC(saver.display, saver.window, 0, nullptr);
    if (options.show_fps) {
        resources.font = XLoadQueryFont(saver.display, "fixed");
        if (resources.font != nullptr)
            XSetFont(saver.display, resources.gc, resources.font->fid);
    }
    resources.stop_pipe = stop_pipe;
    resources.timer = open_frame_timer(options.delay_us);
    if (stop_pipe >= 0 && (options.delay_us == 0 || resources.timer >= 0))
        return true;
    const char* reason = std::strerror(errno);
    print_error_line(saver_program,
                     std::string("cannot set up the frame timer or signal handling: ") + reason);
    return false;
}

void close_loop_resources(Display* display, const LoopResources& resources) {
    if (resources.timer >= 0)
        close(resources.timer);
    // Requests without replies: after a stop signal they are only queued.
    if (resources.font != nullptr)
        XFreeFont(display, resources.font);
    XFreeGC(display, resources.gc);
}

LoopEnd run_loop(const SaverOptions& options, const Picture& picture, SaverWindow& saver,
                 FramePresenter& presenter, int stop_pipe) {
    setup_world(the_world(), the_pools(), picture);
    LoopResources resources;
    LoopState state;
    if (!open_loop_resources(options, saver, stop_pipe, resources))
        state.finish(LoopEnd::failed);
    while (state.running()) {
        take_events(options, saver, presenter, state);
        if (state.running())
            update_layout(options, saver, presenter, state);
        if (!state.running())
            break;
        draw_due_work(options, saver, presenter, resources, state);
        wait_for_work(saver.display, presenter, resources, state);
    }
    close_loop_resources(saver.display, resources);
    return state.end;
}

// ---- The picture -----------------------------------------------------------------------------

// The picture the stream shows: the one made from -picture's file, read into `chosen`, or the
// embedded plant, also when that file gives no picture; a saver that ended then would leave the
// screen bare, so a line says why and the plant shows instead.
const Picture& picture_to_show(const SaverOptions& options, PictureFile& chosen) {
    if (options.picture_path.empty())
        return embedded_picture();
    chosen = read_chosen_picture(saver_program, options.picture_path);
    if (chosen.error.empty())
        return chosen.picture.view();
    print_error_line(saver_program, chosen.error + "; showing the embedded plant instead");
    return embedded_picture();
}

// ---- The way out -----------------------------------------------------------------------------

Display* display_left_open = nullptr;

// Leaves after a stop signal without a round trip: the server may be stopped or hung. Requests
// already queued go out only if the connection takes them at once; closing the connection makes
// the server free the window, the images' attachments and everything else of ours.
void leave_without_waiting(Display* display, SaverWindow& saver, FramePresenter& presenter) {
    presenter.abandon();
    abandon_saver_window(saver);
    const int connection = ConnectionNumber(display);
    pollfd writable = {connection, POLLOUT, 0};
    if (poll(&writable, 1, 0) == 1 && (writable.revents & POLLOUT) != 0)
        XFlush(display);
    // A server that writes to a closed connection (a copy's completion event, say) drops it
    // before reading the requests still on their way. So we only stop writing, and read what it
    // sends until it hangs up, for 0.15 s at most.
    shutdown(connection, SHUT_WR);
    const int64_t give_up_us = monotonic_us() + 150000;
    for (int64_t now = monotonic_us(); now < give_up_us; now = monotonic_us()) {
        pollfd readable = {connection, POLLIN, 0};
        if (poll(&readable, 1, static_cast<int>((give_up_us - now + 999) / 1000)) <= 0)
            break;
        char discarded[4096];
        if (read(connection, discarded, sizeof discarded) <= 0)
            break;
    }
    close(connection);
    // XCloseDisplay would wait for the server; the display's memory goes with the process, and
    // stays reachable until then.
    display_left_open = display;
}

} // namespace

int run_x11_saver(const SaverOptions& options) {
    // Before the display opens, so that a stop request during set-up also ends the saver.
    const int stop_pipe = install_stop_signals();
    // A write to a connection the server has closed would otherwise end the saver silently
    // (status 141) before Xlib notices; now it fails, and the lost-connection handler speaks.
    ignore_broken_pipe();
    // Before the window opens: nothing shows until the picture is there, and a stop request
    // while a large image is read ends the saver before it opens the display.
    PictureFile chosen;
    const Picture& picture = picture_to_show(options, chosen);
    if (stop_requested())
        return 0;
    const char* name = options.display_name.empty() ? nullptr : options.display_name.c_str();
    Display* display = XOpenDisplay(name);
    if (display == nullptr) {
        print_error_line(saver_program,
                         std::string("cannot open display '") + XDisplayName(name) + "'");
        return 1;
    }
    install_x_error_handlers(saver_program);

    SaverWindow saver;
    FramePresenter presenter;
    std::string error;
    LoopEnd end = LoopEnd::failed;
    if (!open_saver_window(display, options, saver, error))
        print_error_line(saver_program, error);
    else if (!presenter.create(display, saver.visual, saver.depth, saver.fit.format,
                               options.use_shm, error))
        print_error_line(saver_program, error);
    else
        end = run_loop(options, picture, saver, presenter, stop_pipe);

    if (end == LoopEnd::stopped_by_signal) {
        leave_without_waiting(display, saver, presenter);
        return 0;
    }
    presenter.destroy();
    close_saver_window(saver);
    XCloseDisplay(display);
    return end == LoopEnd::failed ? 1 : 0;
}
