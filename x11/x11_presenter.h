// The frame image and its copy into the window: MIT-SHM when the server offers it (the buffer is
// reused only after the server reports the copy complete), else plain XPutImage.
#pragma once

#include "core/frame_placement.h"
#include "core/pixel_encoding.h"

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>
#include <string>

class FramePresenter {
  public:
    // Creates the 640x480 image for the visual; shared memory only when `allow_shm` is set and
    // the server accepts it. False with `error` set when no image could be made.
    bool create(Display* display, Visual* visual, int depth, bool allow_shm, std::string& error);

    // Frees the image and detaches shared memory; safe to call twice.
    void destroy();

    // The image memory as a frame target: pitch is the image's bytes per line.
    FrameTarget target() const;

    // True when the image may be written: no shared-memory copy of it is still in progress.
    bool ready() const { return copies_in_flight_ == 0; }

    // Copies the visible part of the image into the window; once for each frame the window shows.
    void present(Window window, GC gc, const FramePlacement& placement);

    // Consumes the server's completion event of a shared-memory copy; false for other events.
    bool handle_event(const XEvent& event);

    bool uses_shm() const { return uses_shm_; }

  private:
    bool create_shared(Visual* visual, int depth);
    bool create_plain(Visual* visual, int depth);

    Display* display_ = nullptr;
    XImage* image_ = nullptr;
    XShmSegmentInfo shm_info_{};
    bool uses_shm_ = false;
    int copies_in_flight_ = 0; // shared-memory copies whose completion has not come yet
    int completion_event_ = -1;
};
