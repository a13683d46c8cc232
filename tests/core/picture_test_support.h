// Pictures drawn into images and images compared record by record, for the picture tests.
#pragma once

#include "core/picture.h"
#include "core/world_geometry.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

// The picture drawn plainly: black, every record's points in its colour, row by row from the top.
inline std::vector<RgbColour> draw_picture(const Picture& picture) {
    std::vector<RgbColour> image(world_cell_count, RgbColour{0, 0, 0});
    for (int r = 0; r < picture.record_count; ++r) {
        const PictureRecord& record = picture.records[r];
        for (int k = 0; k < record.point_count; ++k)
            image[static_cast<size_t>(record.points[k].y) * world_width + record.points[k].x] = {
                record.red, record.green, record.blue};
    }
    return image;
}

// Opaque R, G, B, A bytes of an RGB image.
inline std::vector<uint8_t> opaque_rgba(const std::vector<RgbColour>& image) {
    std::vector<uint8_t> rgba;
    rgba.reserve(image.size() * 4);
    for (RgbColour c : image)
        rgba.insert(rgba.end(), {c.red, c.green, c.blue, 255});
    return rgba;
}

// Same header, same records in the same order, same points.
inline testing::AssertionResult same_picture(const Picture& expected, const Picture& actual) {
    if (expected.point_total != actual.point_total || expected.record_count != actual.record_count)
        return testing::AssertionFailure()
               << "header " << expected.point_total << " points in " << int{expected.record_count}
               << " records, got " << actual.point_total << " in " << int{actual.record_count};
    for (int r = 0; r < expected.record_count; ++r) {
        const PictureRecord& e = expected.records[r];
        const PictureRecord& a = actual.records[r];
        if (e.point_count != a.point_count || e.red != a.red || e.green != a.green ||
            e.blue != a.blue)
            return testing::AssertionFailure() << "record " << r << " differs";
        for (int k = 0; k < e.point_count; ++k)
            if (e.points[k].x != a.points[k].x || e.points[k].y != a.points[k].y)
                return testing::AssertionFailure()
                       << "record " << r << " point " << k << " is " << a.points[k].x << ","
                       << a.points[k].y << ", not " << e.points[k].x << "," << e.points[k].y;
    }
    return testing::AssertionSuccess();
}
