// The frame image and its copy into the window: MIT-SHM when the server offers it (an image is
// reused only after the server reports its copies complete), else plain XPutImage. Frames shown
// larger or smaller than 640x480 get an image of their own, scaled from the frame on the client;
// each image falls back to plain memory on its own when the server or the system refuses a
// shared segment of its size.
#pragma once

#include "core/frame_placement.h"
#include "core/frame_scaling.h"
#include "core/pixel_encoding.h"

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>
#include <memory>
#include <string>
#include <vector>

class FramePresenter {
  public:
    // Creates the 640x480 image for the visual; shared memory only when `allow_shm` is set and
    // the server accepts it. False with `error` set when no image could be made.
    bool create(Display* display, Visual* visual, int depth, bool allow_shm, std::string& error);

    // Frees the images and detaches shared memory, waiting for the server; safe to call twice.
    void destroy();

    // Frees the images without a word to the server, which may not be listening: the shared
    // segments are detached here only, and the server lets go of them when the connection
    // closes (they were marked for removal when made, so nothing of them is left then).
    void abandon();

    // The 640x480 image memory as a frame target: pitch is the image's bytes per line.
    FrameTarget target() const;

    // True when the images may be written: no shared-memory copy of them is still in progress.
    bool ready() const { return copies_in_flight_ == 0; }

    // Keeps one scaled image for each scale in `scales` other than 1x and frees the others. Only
    // while ready(). False with `error` set when an image could not be made even in plain memory.
    bool prepare_scales(const std::vector<FrameScale>& scales, std::string& error);

    // Fills every scaled image from the 640x480 one, whose pixels are in `format`; enlargements
    // get only the pixels that changed since the last call.
    void scale_frame(const PixelFormatInfo& format);

    // Copies the visible part of the image of that scale into the window; once for each frame
    // the window shows.
    void present(Window window, GC gc, const FramePlacement& placement, const FrameScale& scale);

    // Consumes the server's completion event of a shared-memory copy; false for other events.
    bool handle_event(const XEvent& event);

  private:
    // Stays where it is made: a shared-memory image points at its segment information.
    struct ScaledImage {
        FrameScale scale;
        XImage* image = nullptr;
        XShmSegmentInfo shm_info{};
        bool shared = false;           // in a shared segment, copied with XShmPutImage
        bool matches_previous = false; // an enlargement of previous_frame_
    };

    bool create_image(ScaledImage& image, int width, int height) const;
    bool create_shared(ScaledImage& image, int width, int height) const;
    bool create_plain(ScaledImage& image, int width, int height) const;
    void destroy_image(ScaledImage& image, bool tell_server) const;
    const ScaledImage* find_scaled(const FrameScale& scale) const; // nullptr when there is none
    static FrameTarget target_of(const XImage* image);

    Display* display_ = nullptr;
    Visual* visual_ = nullptr;
    int depth_ = 0;
    ScaledImage frame_;                                // 640x480: the frame is drawn here
    std::vector<std::unique_ptr<ScaledImage>> scaled_; // the frame enlarged or reduced
    std::vector<uint8_t> previous_frame_; // the frame last scaled, so that only changes are copied
    bool shm_offered_ = false; // the server takes shared segments: try them for every image
    int copies_in_flight_ = 0; // shared-memory copies whose completion has not come yet
    int completion_event_ = -1;
};
