// The animation as the page shows it: a world of its own, set up from the embedded picture or a
// picture the person chose and set up again whenever the page starts over, stepped into a
// 640x480 frame in the canvas's pixel order, and the canvas image that shows it in the page's
// area, through the core's ShownFrame like every other front end.
#pragma once

#include "core/frame.h"
#include "core/frame_placement.h"
#include "core/owned_picture.h"
#include "core/particle_world.h"
#include "core/shown_frame.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

// Pixels as a canvas takes them: bytes red, green, blue, alpha (always 255), rows at a pitch of
// width * 4 bytes; and where they go in the area, in device pixels.
struct CanvasImage {
    const uint8_t* pixels = nullptr;
    uint32_t width = 0;
    uint32_t height = 0;
    FrameLayout layout;      // the scale, and the part of the area that shows the frame
    int x = 0;               // the image's top-left corner in the area (ShownFrame::image_x)
    int y = 0;               // (ShownFrame::image_y)
    int viewer_multiple = 1; // each image pixel shows as this many device pixels wide and high
};

class PageAnimation {
  public:
    // The embedded picture's world, set up, at frame 0 (before the first step), which is black.
    PageAnimation();

    // Starts over at frame 0 with `picture` from now on: a fresh world set up from it, and a
    // black frame. The canvas image keeps its fit.
    void show_picture(OwnedPicture picture);

    // The same with the embedded picture again.
    void show_embedded_picture();

    // Starts over at frame 0 with the picture it shows: a fresh world, and a black frame.
    void start_over();

    // Steps `count` frames (1 or more) and draws the last into the canvas image. The frames in
    // between are stepped without drawing: a display slower than the animation shows fewer of
    // its frames, never a slower animation.
    void advance(int count);

    // Frames stepped since the world was set up.
    double frame_number() const { return frame_number_; }

    // Sizes the canvas image for an area of `area_width` x `area_height` device pixels at the
    // requested scale (1 to largest_frame_scale, or auto_frame_scale: the largest that fits,
    // reduced when the area is smaller than the frame) and draws the current frame into it. The
    // image holds only the part of the scaled frame that shows: enlarged in the image, its K x K
    // squares; enlarged by the browser, the frame pixels under that part, once each.
    void fit(int requested_scale, int area_width, int area_height, Enlargement enlargement);

    // The current frame as the fitted area shows it; valid until the next fit().
    CanvasImage image() const;

    // The world as the last step left it.
    const ParticleWorld& world() const { return *world_; }

  private:
    FrameTarget image_target();

    std::optional<OwnedPicture> chosen_; // none: the embedded picture
    // Set up afresh for every start: set-up only ever adds to a world.
    std::unique_ptr<ParticleWorld> world_;
    std::unique_ptr<ParticlePools> pools_;
    double frame_number_ = 0;
    // In canvas order (masks 0x0000FF, 0x00FF00, 0xFF0000); a new one, black, for every start.
    std::unique_ptr<SteppedFrame> frame_;
    ShownFrame shown_;
    std::vector<uint32_t> canvas_; // the canvas image, shown_.image_width() x image_height()
};
