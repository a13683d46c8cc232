// A picture that owns its records and points: what an imported or converted image becomes. Its
// view is the Picture that set-up takes, laid out as the embedded one is.
#pragma once

#include "core/picture.h"

#include <cstdint>
#include <vector>

// The format's own limits: 16-bit point counts and totals, an 8-bit record count.
constexpr long picture_point_limit = 65535;
constexpr int picture_record_limit = 255;

// One colour of a picture and its points in scan order (rows from the top, left to right).
struct ColourRecord {
    RgbColour colour;
    std::vector<PicturePoint> points;
};

// One record per colour other than black in a 640x480 image (row by row from the top), in the
// order in which the colours first occur in that scan, each listing its pixels in scan order.
std::vector<ColourRecord> collect_colour_records(const std::vector<RgbColour>& image);

class OwnedPicture {
  public:
    // A picture without records: no walls, no markers.
    OwnedPicture();
    // Takes the records as they are, in their order. They must fit the format: at most 255
    // records, every one with at least one point, 65,535 points in all.
    explicit OwnedPicture(const std::vector<ColourRecord>& records);

    // Moving keeps the view valid (the storage moves with it); copies would not, so there are none.
    OwnedPicture(OwnedPicture&&) noexcept = default;
    OwnedPicture& operator=(OwnedPicture&&) noexcept = default;
    OwnedPicture(const OwnedPicture&) = delete;
    OwnedPicture& operator=(const OwnedPicture&) = delete;

    // The picture as set-up reads it: 640x480, records back to back in one point array. Valid
    // while this object lives.
    const Picture& view() const { return picture_; }

  private:
    std::vector<PicturePoint> points_;
    std::vector<PictureRecord> records_;
    Picture picture_;
};
