// The rules every embedded picture obeys, checked on the plant compiled into the program.
#include "core/picture.h"
#include "core/world_geometry.h"
#include "core/world_setup.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <vector>

namespace {

const Picture& picture() {
    return embedded_picture();
}

// White means exactly 255, 255, 255; a record of 254, 255, 255 counts as a coloured one.
bool is_white(const PictureRecord& r) {
    return r.red == 255 && r.green == 255 && r.blue == 255;
}

// Scan position: rows from the top, left to right within a row.
long scan_order(const PicturePoint& p) {
    // The cast to long comes before the multiply; with a width of 640, the point (366, 9) maps to
    // 9 * 640 + 366 = 6126, so any higher row sorts first.
    return long{p.y} * world_width + p.x;
}

// Matches all three channels exactly; the first matching palette index wins, and -1 means the
// colour is in no entry.
int palette_entry_of(const PictureRecord& r) {
    for (int i = 0; i < marker_palette_size; ++i)
        if (marker_palette[i].red == r.red && marker_palette[i].green == r.green &&
            marker_palette[i].blue == r.blue)
            return i;
    return -1;
}

// White cells of the picture, indexed by y * width + x.
std::vector<bool> white_cells() {
    std::vector<bool> white(world_cell_count, false);
    for (int r = 0; r < picture().record_count; ++r) {
        const PictureRecord& record = picture().records[r];
        // Only the white record's points become walls; coloured points stay open cells.
        if (!is_white(record))
            continue;
        for (int k = 0; k < record.point_count; ++k)
            white[record.points[k].y * world_width + record.points[k].x] = true;
    }
    return white;
}

} // namespace

// Null record or point lists stop the test through ASSERT before anything is dereferenced.
TEST(EmbeddedPicture, HeaderAgreesWithTheRecords) {
    EXPECT_EQ(picture().width, world_width);
    EXPECT_EQ(picture().height, world_height);
    ASSERT_NE(picture().records, nullptr);
    long total = 0;
    for (int r = 0; r < picture().record_count; ++r) {
        EXPECT_GE(picture().records[r].point_count, 1) << "record " << r;
        ASSERT_NE(picture().records[r].points, nullptr) << "record " << r;
        total += picture().records[r].point_count;
    }
    // The sum is kept in a long and must equal point_total; after that, record r's list must start
    // exactly records[r - 1].point_count entries past records[r - 1]'s.
    EXPECT_EQ(total, picture().point_total);
    // The lists lie back to back in record order.
    for (int r = 1; r < picture().record_count; ++r)
        EXPECT_EQ(picture().records[r].points,
                  picture().records[r - 1].points + picture().records[r - 1].point_count)
            << "record " << r;
}

// Points must lie inside the outermost row and column, x from 1 to width - 2 and y from 1 to
// height - 2.
TEST(EmbeddedPicture, NoPointTouchesTheBorder) {
    for (int r = 0; r < picture().record_count; ++r) {
        const PictureRecord& record = picture().records[r];
        for (int k = 0; k < record.point_count; ++k) {
            const PicturePoint& p = record.points[k];
            EXPECT_TRUE(p.x >= 1 && p.x <= world_width - 2 && p.y >= 1 && p.y <= world_height - 2)
                << "record " << r << " point " << k << " at " << p.x << "," << p.y;
        }
    }
}

TEST(EmbeddedPicture, NoPixelOccursTwice) {
    // owner keeps the index of the record that first claimed each cell, -1 while unclaimed, so a
    // repeat names both records.
    std::vector<int> owner(world_cell_count, -1);
    for (int r = 0; r < picture().record_count; ++r) {
        const PictureRecord& record = picture().records[r];
        for (int k = 0; k < record.point_count; ++k) {
            const PicturePoint& p = record.points[k];
            int& seen = owner[p.y * world_width + p.x];
            EXPECT_EQ(seen, -1) << p.x << "," << p.y << " in records " << seen << " and " << r;
            seen = r;
        }
    }
}

TEST(EmbeddedPicture, PointsRunRowByRowAndRecordsByFirstOccurrence) {
    for (int r = 0; r < picture().record_count; ++r) {
        const PictureRecord& record = picture().records[r];
        // Strictly increasing scan order inside a record also rules out a repeated point within
        // it.
        for (int k = 1; k < record.point_count; ++k)
            EXPECT_LT(scan_order(record.points[k - 1]), scan_order(record.points[k]))
                << "record " << r << " point " << k;
        // Records are ordered by their first point, so record 0 owns the point that comes first in
        // scan order.
        if (r > 0) {
            EXPECT_LT(scan_order(picture().records[r - 1].points[0]), scan_order(record.points[0]))
                << "record " << r;
        }
    }
}

TEST(EmbeddedPicture, ColoursAreUniqueWithOneWhiteRecordFirstAndNoBlack) {
    ASSERT_GT(picture().record_count, 0);
    EXPECT_TRUE(is_white(picture().records[0]));
    int white_records = 0;
    for (int r = 0; r < picture().record_count; ++r) {
        const PictureRecord& a = picture().records[r];
        white_records += is_white(a);
        EXPECT_FALSE(a.red == 0 && a.green == 0 && a.blue == 0) << "record " << r;
        for (int s = r + 1; s < picture().record_count; ++s) {
            const PictureRecord& b = picture().records[s];
            EXPECT_FALSE(a.red == b.red && a.green == b.green && a.blue == b.blue)
                << "records " << r << " and " << s;
        }
    }
    EXPECT_EQ(white_records, 1);
    EXPECT_LT(picture().records[0].point_count, seed_pool_size);
}

TEST(EmbeddedPicture, EveryColourButWhiteAndGreyIsAPaletteEntry) {
    for (int r = 0; r < picture().record_count; ++r) {
        const PictureRecord& record = picture().records[r];
        // Grey 128, 128, 128 is exempted along with white; any other colour needs an exact palette
        // match.
        const bool grey = record.red == 128 && record.green == 128 && record.blue == 128;
        if (is_white(record) || grey)
            continue;
        EXPECT_GE(palette_entry_of(record), 0) << "record " << r << ": " << int{record.red} << ","
                                               << int{record.green} << "," << int{record.blue};
    }
}

// A particle moves to any of its eight neighbours, so two walls that touch only at a corner,
// with free cells on the other diagonal, would let it slip through.
TEST(EmbeddedPicture, WallsHaveNoCornerOnlyJoins) {
    const std::vector<bool> white = white_cells();
    // bool{} turns the vector<bool> element proxy into a plain bool.
    auto at = [&](int x, int y) { return bool{white[y * world_width + x]}; };
    // Both loops stop one short of the edge so every 2x2 block lies inside the picture.
    for (int y = 0; y + 1 < world_height; ++y) {
        for (int x = 0; x + 1 < world_width; ++x) {
            const bool a = at(x, y), b = at(x + 1, y), c = at(x, y + 1), d = at(x + 1, y + 1);
            // For example, walls at (x, y) and (x + 1, y + 1) with (x + 1, y) and (x, y + 1) free
            // leave a diagonal gap; a third wall cell in the block closes it.
            EXPECT_FALSE((a && d && !b && !c) || (b && c && !a && !d))
                << "walls meet only at a corner in the 2x2 block at " << x << "," << y;
        }
    }
}

// The start pixels and their neighbours carry no colour, so the first moves out of the centre
// follow the radial drift.
TEST(EmbeddedPicture, TheCentreAroundTheStartPixelsIsEmpty) {
    for (int r = 0; r < picture().record_count; ++r) {
        const PictureRecord& record = picture().records[r];
        for (int k = 0; k < record.point_count; ++k) {
            const PicturePoint& p = record.points[k];
            // The checked square is 5x5 about the centre: a point at (centre_x + 2, centre_y - 2)
            // fails, one at (centre_x + 3, centre_y) passes.
            EXPECT_FALSE(std::abs(p.x - centre_x) <= 2 && std::abs(p.y - centre_y) <= 2)
                << "record " << r << " has a point at " << p.x << "," << p.y;
        }
    }
}
