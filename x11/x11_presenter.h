// The frame in the window: the 640x480 frame image the world is stepped into, one image for each
// part of the window that shows the frame scaled (each holding only what shows there, kept up to
// date by the core's ShownFrame), and their copies into the window: MIT-SHM when the server offers
// it (an image is rewritten only after the server reports its copies complete), else plain
// XPutImage. Each image falls back to plain memory on its own when the server or the system
// refuses a shared segment of its size.
#pragma once

#include "core/frame.h"
#include "core/frame_placement.h"
#include "core/particle_world.h"
#include "core/pixel_encoding.h"
#include "core/shown_frame.h"

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>
#include <memory>
#include <string>
#include <vector>

class FramePresenter {
  public:
    // Creates the 640x480 frame image for the visual, whose pixels are in `format`; shared memory
    // only when `allow_shm` is set and the server accepts it. False with `error` set when no image
    // could be made.
    bool create(Display* display, Visual* visual, int depth, const PixelFormatInfo& format,
                bool allow_shm, std::string& error);

    // Frees the images and detaches shared memory, waiting for the server; safe to call twice.
    void destroy();

    // Frees the images without a word to the server, which may not be listening: the shared
    // segments are detached here only, and the server lets go of them when the connection
    // closes (they were marked for removal when made, so nothing of them is left then).
    void abandon();

    // True when the images may be written: no shared-memory copy of them is still in progress.
    bool ready() const { return copies_in_flight_ == 0; }

    // Shows a frame in each of `areas` (window rectangles) at the requested scale, with an image
    // of its own where the scale is not 1. Only while ready(). False with `error` set when an
    // image could not be made even in plain memory.
    bool fit(const std::vector<PlacementRect>& areas, int requested_scale, std::string& error);

    // The window rectangles that show frame pixels, one per area.
    std::vector<PlacementRect> shown_rects() const;

    // Steps the world into the frame image. Only while ready().
    void draw(ParticleWorld& world) { frame_->draw(world); }

    // Brings every scaled image up to date with the frame (only the squares that changed) and
    // copies each area's part into the window. Only while ready().
    void show(Window window, GC gc);

    // Consumes the server's completion event of a shared-memory copy; false for other events.
    bool handle_event(const XEvent& event);

  private:
    // Stays where it is made: a shared-memory image points at its segment information.
    struct XFrameImage {
        XImage* image = nullptr;
        XShmSegmentInfo shm_info{};
        bool shared = false; // in a shared segment, copied with XShmPutImage
    };
    // A part of the window and what it shows: the frame image itself at 1x, else an image of its
    // own; parts with the same layout share one.
    struct ShownImage {
        ShownFrame shown;
        XFrameImage image;
    };
    struct Area {
        PlacementRect rect;
        FrameLayout layout;
        int image = -1; // index into images_, or -1: the frame image itself
    };

    bool create_image(XFrameImage& image, int width, int height) const;
    bool create_shared(XFrameImage& image, int width, int height) const;
    bool create_plain(XFrameImage& image, int width, int height) const;
    void destroy_image(XFrameImage& image, bool tell_server) const;
    void free_images(bool tell_server);
    void put_image(Window window, GC gc, const XFrameImage& image, int source_x, int source_y,
                   const PlacementRect& to);
    static FrameTarget target_of(const XImage* image);

    Display* display_ = nullptr;
    Visual* visual_ = nullptr;
    int depth_ = 0;
    XFrameImage frame_image_;             // 640x480: the world is stepped into it
    std::unique_ptr<SteppedFrame> frame_; // over frame_image_'s memory
    std::vector<std::unique_ptr<ShownImage>> images_;
    std::vector<Area> areas_;
    bool shm_offered_ = false; // the server takes shared segments: try them for every image
    int copies_in_flight_ = 0; // shared-memory copies whose completion has not come yet
    int completion_event_ = -1;
};
