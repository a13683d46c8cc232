// Test helper for the X11 saver's end-to-end tests: makes a window for -window-id (held until
// stdin closes or SIGTERM), and grabs part of a window as raw pixel values.
//   x_window_probe window WIDTH HEIGHT [DEPTH]   prints the window id, then waits
//   x_window_probe grab ID X Y WIDTH HEIGHT FILE writes WIDTH*HEIGHT pixels, rows packed at
//                                                WIDTH x bytes per pixel, low byte first; prints
//                                                "depth D bpp B"
//   x_window_probe colormap ID                   prints the window's colormap id, then
//                                                "INDEX RED GREEN BLUE" (8 bits) per cell
//   x_window_probe reduce ID IN DIVISOR OUT      reduces the 640x480 frame IN, in the pixel
//                                                format of the window's visual, by DIVISOR as
//                                                the saver does (core's reduce_frame) into OUT
#include "core/frame_scaling.h"
#include "core/world_geometry.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <unistd.h>
#include <vector>

namespace {

// Prints the message under the tool's name to stderr and returns 1, the status of a failed
// command, so callers can write return fail(...).
int fail(const char* message) {
    std::fprintf(stderr, "x_window_probe: %s\n", message);
    return 1;
}

// Depth 0, or the screen's default depth, uses the default visual and colormap. Any other depth
// needs a TrueColor visual and gets a new colormap for it, because a window's colormap must match
// its visual.
int make_window(Display* display, int width, int height, int depth) {
    const int screen = DefaultScreen(display);
    Visual* visual = DefaultVisual(display, screen);
    Colormap colormap = DefaultColormap(display, screen);
    if (depth != 0 && depth != DefaultDepth(display, screen)) {
        XVisualInfo info;
        if (!XMatchVisualInfo(display, screen, depth, TrueColor, &info))
            return fail("no TrueColor visual of that depth");
        visual = info.visual;
        colormap = XCreateColormap(display, RootWindow(display, screen), visual, AllocNone);
    } else {
        depth = DefaultDepth(display, screen);
    }
    // Colormap, border pixel and background are all given explicitly; with a non-default visual X
    // refuses a window that would inherit its border or colormap from the root. Background 0 makes
    // the window start as pixel value 0.
    XSetWindowAttributes attributes{};
    attributes.colormap = colormap;
    attributes.border_pixel = 0;
    attributes.background_pixel = 0;
    // StructureNotifyMask is what delivers the MapNotify awaited below.
    attributes.event_mask = StructureNotifyMask;
    const Window window =
        XCreateWindow(display, RootWindow(display, screen), 0, 0, static_cast<unsigned>(width),
                      static_cast<unsigned>(height), 0, depth, InputOutput, visual,
                      CWColormap | CWBorderPixel | CWBackPixel | CWEventMask, &attributes);
    XMapWindow(display, window);
    // The id is printed only once the window is mapped, so a test that reads it can draw or grab
    // at once; other events meanwhile are dropped.
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MapNotify)
            break;
    }
    std::printf("0x%lx\n", window);
    std::fflush(stdout);

    // SIGTERM is blocked, not handled: it stays pending and the loop checks for it every 100 ms,
    // so a terminated probe still leaves through XDestroyWindow and XSync.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigprocmask(SIG_BLOCK, &signals, nullptr);
    pollfd input{0, POLLIN, 0};
    for (;;) {
        sigset_t pending;
        sigpending(&pending);
        if (sigismember(&pending, SIGTERM))
            break;
        // Input bytes are read and discarded; only end of file or a read error ends the wait, so
        // the caller keeps the window by keeping stdin open.
        if (poll(&input, 1, 100) > 0) {
            char byte;
            if (read(0, &byte, 1) <= 0)
                break;
        }
        // Draining events keeps them from piling up in Xlib's queue while the window lives.
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
        }
    }
    XDestroyWindow(display, window);
    // XSync makes the destroy reach the server before main closes the display.
    XSync(display, False);
    return 0;
}

// Pixels are read one by one with XGetPixel, so the file doesn't depend on the server image's byte
// order or padding: each value is written in bits_per_pixel / 8 bytes, low byte first, with no row
// padding; 32 bits per pixel gives 4 bytes, 16 gives 2.
int grab(Display* display, Window window, int x, int y, int width, int height, const char* path) {
    XImage* image = XGetImage(display, window, x, y, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (image == nullptr)
        return fail("XGetImage failed");
    const int bytes = image->bits_per_pixel / 8;
    std::vector<unsigned char> out;
    out.reserve(static_cast<size_t>(width) * height * bytes);
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            const unsigned long value = XGetPixel(image, column, row);
            for (int b = 0; b < bytes; ++b)
                out.push_back(static_cast<unsigned char>(value >> (8 * b)));
        }
    }
    // Depth and bits per pixel go to stdout so the caller can read the file; they are printed
    // before the file is written.
    std::printf("depth %d bpp %d\n", image->depth, image->bits_per_pixel);
    XDestroyImage(image);
    FILE* file = std::fopen(path, "wb");
    if (file == nullptr || std::fwrite(out.data(), 1, out.size(), file) != out.size())
        return fail("cannot write the grab");
    std::fclose(file);
    return 0;
}

int print_colormap(Display* display, Window window) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes))
        return fail("no such window");
    std::printf("colormap 0x%lx\n", attributes.colormap);
    // Every cell from 0 to map_entries - 1 is queried. X colours are 16-bit, so shifting right by
    // 8 keeps the top byte: 0xFFFF becomes 255.
    const int cells = attributes.visual->map_entries;
    std::vector<XColor> colours(static_cast<size_t>(cells));
    for (int i = 0; i < cells; ++i)
        colours[static_cast<size_t>(i)].pixel = static_cast<unsigned long>(i);
    XQueryColors(display, attributes.colormap, colours.data(), cells);
    for (const XColor& colour : colours)
        std::printf("%lu %d %d %d\n", colour.pixel, colour.red >> 8, colour.green >> 8,
                    colour.blue >> 8);
    return 0;
}

int reduce(Display* display, Window window, const char* in_path, int divisor,
           const char* out_path) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes))
        return fail("no such window");
    // The image bits per pixel for the window's depth comes from the server's pixmap formats; if
    // several list that depth the last wins, and if none does bits stays 0.
    int count = 0;
    int bits = 0;
    XPixmapFormatValues* formats = XListPixmapFormats(display, &count);
    for (int i = 0; i < count; ++i)
        if (formats[i].depth == attributes.depth)
            bits = formats[i].bits_per_pixel;
    XFree(formats);
    PixelFormatInfo format;
    // Builds the same pixel format description the saver uses from the bits per pixel and the
    // visual's masks, so the reduction packs pixels as this window would show them.
    derive_pixel_format(format, static_cast<uint32_t>(bits),
                        static_cast<uint32_t>(attributes.visual->red_mask),
                        static_cast<uint32_t>(attributes.visual->green_mask),
                        static_cast<uint32_t>(attributes.visual->blue_mask));
    const uint32_t bytes = format.bytes_per_pixel;
    // The input must be one whole world_width by world_height frame at the format's bytes per
    // pixel, rows packed with no padding; a short file is refused.
    std::vector<uint8_t> frame(size_t{world_width} * world_height * bytes);
    FILE* in = std::fopen(in_path, "rb");
    if (in == nullptr || std::fread(frame.data(), 1, frame.size(), in) != frame.size())
        return fail("cannot read a whole frame");
    std::fclose(in);
    // The output size comes from scaled_length with the scale {1, divisor}; both images are passed
    // with strides of exactly width times bytes per pixel.
    const FrameScale scale{1, divisor};
    const uint32_t width = static_cast<uint32_t>(scaled_length(world_width, scale));
    const uint32_t height = static_cast<uint32_t>(scaled_length(world_height, scale));
    std::vector<uint8_t> reduced(size_t{width} * height * bytes);
    reduce_frame(
        {frame.data(), static_cast<int32_t>(world_width * bytes), world_width, world_height},
        format, divisor, {reduced.data(), static_cast<int32_t>(width * bytes), width, height});
    FILE* out = std::fopen(out_path, "wb");
    if (out == nullptr || std::fwrite(reduced.data(), 1, reduced.size(), out) != reduced.size())
        return fail("cannot write the reduced frame");
    std::fclose(out);
    return 0;
}

} // namespace

// Status 2 means the arguments matched no command; each command itself returns 0 or 1. Window ids
// are parsed by strtoul with base 0, so the "0x..." form the window command prints is accepted as
// it is.
int main(int argc, char** argv) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return fail("cannot open display");
    int status = 2;
    if (argc >= 4 && std::strcmp(argv[1], "window") == 0)
        status = make_window(display, std::atoi(argv[2]), std::atoi(argv[3]),
                             argc >= 5 ? std::atoi(argv[4]) : 0);
    else if (argc == 8 && std::strcmp(argv[1], "grab") == 0)
        status = grab(display, std::strtoul(argv[2], nullptr, 0), std::atoi(argv[3]),
                      std::atoi(argv[4]), std::atoi(argv[5]), std::atoi(argv[6]), argv[7]);
    else if (argc == 3 && std::strcmp(argv[1], "colormap") == 0)
        status = print_colormap(display, std::strtoul(argv[2], nullptr, 0));
    else if (argc == 6 && std::strcmp(argv[1], "reduce") == 0)
        status = reduce(display, std::strtoul(argv[2], nullptr, 0), argv[3], std::atoi(argv[4]),
                        argv[5]);
    else
        std::fprintf(stderr, "usage: x_window_probe window W H [DEPTH] | grab ID X Y W H FILE | "
                             "colormap ID | reduce ID IN DIVISOR OUT\n");
    XCloseDisplay(display);
    return status;
}
