// The frame as shown in an area: the one owner, for every front end, of the scale the frame is
// shown at, where it goes, and the image that shows it. A front end fits it to its area, hands it
// the image memory, and puts the image where the layout says; the image holds only the part of
// the scaled frame that shows, and each frame rewrites only the squares whose pixels changed (it
// keeps a copy of the frame pixels under the image to find them).
//
//   front end                                          ShownFrame
//   fit(requested scale, area)               ───────►  layout(): scale, shown rectangle, source
//   memory of image_width() x image_height() pixels
//   SteppedFrame::draw(world), then update(frame, image)  rewrites what changed in the image
//   show the image at layout().shown
#pragma once

#include "core/frame.h"
#include "core/frame_placement.h"
#include "core/frame_scaling.h"
#include "core/pixel_encoding.h"

#include <cstdint>
#include <vector>

// Who enlarges the frame: the image itself (each frame pixel written as a k x k square), or
// whoever shows the image (a browser's nearest-neighbour scaling, say), which then gets the frame
// pixels that show, once each.
enum class Enlargement { in_image, by_viewer };

class ShownFrame {
  public:
    // Chooses the scale for an area of area_width x area_height pixels (requested: 1 to
    // largest_frame_scale, or auto_frame_scale) and places the frame in it. The image's contents
    // count as unknown afterwards: the next update() writes it whole. A reduced frame is always
    // reduced in the image.
    void fit(int requested_scale, int area_width, int area_height,
             Enlargement enlargement = Enlargement::in_image);

    const FrameLayout& layout() const { return layout_; }

    // The image's size: the part of the scaled frame that shows, layout().shown's size; enlarged
    // by the viewer, the frame pixels under that part (a square cut at an edge counts whole).
    int image_width() const { return image_layout_.shown.width; }
    int image_height() const { return image_layout_.shown.height; }

    // Where the image's top-left corner goes in the area: layout().shown's corner; enlarged by
    // the viewer, the corner of the first (perhaps cut) square, up to multiple - 1 pixels further
    // up and left. The viewer cuts what lies outside layout().shown.
    int image_x() const { return image_x_; }
    int image_y() const { return image_y_; }

    // How many area pixels wide and high each image pixel shows as: layout().scale.multiple when
    // the viewer enlarges the image, else 1 (an image enlarged or reduced in itself, no frame).
    int viewer_multiple() const { return layout_.scale.multiple / image_layout_.scale.multiple; }

    // True at scale 1: the frame's own pixels from (source_x, source_y) are what shows, so a
    // front end that can show the frame's memory itself needs no image.
    bool shows_frame_itself() const { return layout_.scale == FrameScale{}; }

    // Brings `image` up to date with `frame`'s last drawing. `image` holds image_width() x
    // image_height() pixels in the frame's format, at its own pitch; `set_bits` is or'ed into every
    // pixel written (a canvas's opaque alpha, say). Once the image shows a drawing, later updates
    // write only the squares of the pixels that differ from it; the first update after fit() or
    // forget_image(), and every update of a reduced frame, write the whole image. An image shows
    // the drawings of one SteppedFrame: before it shows another, forget_image(). Allocates
    // nothing: fit() does.
    void update(const SteppedFrame& frame, const FrameTarget& image, uint32_t set_bits = 0);

    // The image lost its contents (new memory, a lost surface): the next update() writes it whole.
    void forget_image() { shows_drawing_ = 0; }

  private:
    FrameLayout layout_;
    FrameLayout
        image_layout_; // how image pixels map to frame pixels: layout_, or 1x when by_viewer
    int image_x_ = 0;
    int image_y_ = 0;
    uint64_t shows_drawing_ = 0; // the frame's drawing the image shows; 0: unknown contents
    // The frame pixels under the image (columns from shown_left_, rows from shown_top_) as the
    // image shows them, in the frame's format, so that each update finds what changed.
    uint32_t shown_left_ = 0;
    uint32_t shown_top_ = 0;
    uint32_t shown_columns_ = 0;
    uint32_t shown_rows_ = 0;
    std::vector<uint8_t> shown_copy_;
};
