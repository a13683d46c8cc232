// Records collected from an image in scan order, and the storage behind a picture's view.
#include "core/owned_picture.h"

#include "core/world_geometry.h"

#include <cassert>
#include <cstddef>
#include <unordered_map>

namespace {

uint32_t packed(RgbColour colour) {
    // Packs the channels into one 24-bit key; only black packs to 0, which the scan skips.
    return uint32_t{colour.red} << 16 | uint32_t{colour.green} << 8 | colour.blue;
}

} // namespace

std::vector<ColourRecord> collect_colour_records(const std::vector<RgbColour>& image) {
    assert(image.size() == static_cast<size_t>(world_cell_count));
    std::vector<ColourRecord> records;
    std::unordered_map<uint32_t, size_t> record_of_colour;
    for (int y = 0; y < world_height; ++y) {
        for (int x = 0; x < world_width; ++x) {
            const RgbColour colour = image[static_cast<size_t>(y) * world_width + x];
            const uint32_t key = packed(colour);
            // Black pixels belong to no record.
            if (key == 0)
                continue;
            auto found = record_of_colour.find(key);
            if (found == record_of_colour.end()) {
                // The map holds each colour's index in records, so records stay in order of first
                // occurrence.
                found = record_of_colour.emplace(key, records.size()).first;
                records.push_back({colour, {}});
            }
            // Rows are walked from the top and columns left to right, so each record's points come
            // in scan order.
            records[found->second].points.push_back(
                {static_cast<int16_t>(x), static_cast<int16_t>(y)});
        }
    }
    return records;
}

// The default picture has the field's size, no points, no records and a null records pointer.
OwnedPicture::OwnedPicture() : picture_{world_width, world_height, 0, 0, nullptr} {}

OwnedPicture::OwnedPicture(const std::vector<ColourRecord>& records) : OwnedPicture() {
    assert(records.size() <= static_cast<size_t>(picture_record_limit));
    // The total is counted first so that points_ is reserved once; the record pointers taken below
    // depend on points_ not changing after they are set.
    size_t total = 0;
    for (const ColourRecord& record : records)
        total += record.points.size();
    assert(total <= static_cast<size_t>(picture_point_limit));
    points_.reserve(total);
    for (const ColourRecord& record : records) {
        assert(!record.points.empty());
        points_.insert(points_.end(), record.points.begin(), record.points.end());
    }
    // first is the offset of each record's first point in points_, walking the records in the same
    // order as the points were appended.
    size_t first = 0;
    for (const ColourRecord& record : records) {
        records_.push_back({static_cast<uint16_t>(record.points.size()), record.colour.red,
                            record.colour.green, record.colour.blue, points_.data() + first});
        first += record.points.size();
    }
    // The narrowing casts are within range because the asserted limits keep the total and the
    // count below 65,536 and 256.
    picture_.point_total = static_cast<uint16_t>(total);
    picture_.record_count = static_cast<uint8_t>(records_.size());
    // With no records the view gets null rather than the data pointer of an empty vector.
    picture_.records = records_.empty() ? nullptr : records_.data();
}
