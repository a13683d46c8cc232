// Converted pictures keep the format's rules, let the stream reach every marker, show areas
// rather than noise, and use the point budget.
#include "core/picture_import.h"

#include "core/palette_matching.h"
#include "core/picture_rules.h"
#include "core/world_setup.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

using Painter = std::function<RgbColour(int x, int y)>;

struct Fixture {
    const char* name;
    int width;
    int height;
    Painter paint;
};

std::vector<uint8_t> paint_rgba(const Fixture& f) {
    std::vector<uint8_t> rgba;
    rgba.reserve(static_cast<size_t>(f.width) * f.height * 4);
    for (int y = 0; y < f.height; ++y) {
        for (int x = 0; x < f.width; ++x) {
            const RgbColour c = f.paint(x, y);
            rgba.insert(rgba.end(), {c.red, c.green, c.blue, 255});
        }
    }
    return rgba;
}

OwnedPicture convert(const Fixture& f) {
    const std::vector<uint8_t> rgba = paint_rgba(f);
    PictureImport import = picture_from_rgba(f.width, f.height, rgba.data());
    EXPECT_TRUE(import.converted) << f.name;
    EXPECT_TRUE(import.refusal.empty()) << f.name;
    return std::move(import.picture);
}

uint32_t scramble(uint32_t x, uint32_t y) {
    uint32_t h = x * 0x9E3779B1u ^ y * 0x85EBCA77u;
    h ^= h >> 13;
    h *= 0xC2B2AE35u;
    return h ^ (h >> 16);
}

bool is_white(const PictureRecord& r) {
    return r.red == 255 && r.green == 255 && r.blue == 255;
}

// Marker cells the stream cannot reach from the start pixels through cells without walls.
long unreachable_markers(const Picture& picture) {
    std::vector<bool> walls(world_cell_count, false), markers(world_cell_count, false);
    for (int r = 0; r < picture.record_count; ++r)
        for (int k = 0; k < picture.records[r].point_count; ++k) {
            const PicturePoint& p = picture.records[r].points[k];
            (is_white(picture.records[r]) ? walls : markers)[p.y * world_width + p.x] = true;
        }
    std::vector<bool> seen(world_cell_count, false);
    std::vector<int> queue;
    for (const StartPixel& s : start_pixels) {
        seen[s.y * world_width + s.x] = true;
        queue.push_back(s.y * world_width + s.x);
    }
    for (size_t next = 0; next < queue.size(); ++next) {
        const int x = queue[next] % world_width, y = queue[next] / world_width;
        if (x == 0 || y == 0 || x == world_width - 1 || y == world_height - 1)
            continue;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int cell = (y + dy) * world_width + x + dx;
                if (!seen[cell] && !walls[cell]) {
                    seen[cell] = true;
                    queue.push_back(cell);
                }
            }
    }
    long unreachable = 0;
    for (int cell = 0; cell < world_cell_count; ++cell)
        unreachable += markers[cell] && !seen[cell];
    return unreachable;
}

const std::vector<Fixture>& fixtures() {
    static const std::vector<Fixture> all{
        {"flat red", 300, 200,
         [](int, int) {
             return RgbColour{250, 10, 10};
         }},
        {"black", 800, 600,
         [](int, int) {
             return RgbColour{0, 0, 0};
         }},
        {"white", 800, 600,
         [](int, int) {
             return RgbColour{255, 255, 255};
         }},
        {"one pixel", 1, 1,
         [](int, int) {
             return RgbColour{0, 200, 0};
         }},
        {"noise", 320, 240,
         [](int x, int y) {
             const uint32_t h = scramble(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
             return RgbColour{static_cast<uint8_t>(h), static_cast<uint8_t>(h >> 8),
                              static_cast<uint8_t>(h >> 16)};
         }},
        // Rings of strong colours around the centre: closed outlines that would keep the stream
        // in and each ring out.
        {"rings around the centre", 640, 482,
         [](int x, int y) {
             const int d = (x - 320) * (x - 320) + (y - 241) * (y - 241);
             const RgbColour colours[3] = {{255, 0, 0}, {0, 0, 255}, {255, 255, 0}};
             return colours[(d / 900) % 3];
         }},
        {"checkerboard", 1024, 768,
         [](int x, int y) {
             return ((x / 24 + y / 24) % 2) ? RgbColour{0, 190, 0} : RgbColour{250, 0, 250};
         }},
        {"many stripes", 2000, 300,
         [](int x, int) { return marker_palette[static_cast<size_t>(x / 37) % 42]; }},
    };
    return all;
}

} // namespace

TEST(ConvertImage, KeepsEveryRuleAndReachesEveryMarker) {
    for (const Fixture& f : fixtures()) {
        const OwnedPicture picture = convert(f);
        for (const PictureFinding& finding : check_picture(picture.view()))
            ADD_FAILURE() << f.name << ": " << finding.detail;
        EXPECT_EQ(unreachable_markers(picture.view()), 0) << f.name;
    }
}

TEST(ConvertImage, MapsColoursToThePaletteAndDarkToNothing) {
    const OwnedPicture red = convert(fixtures()[0]);
    const OwnedPicture black = convert(fixtures()[1]);
    for (int r = 0; r < red.view().record_count; ++r) {
        const PictureRecord& record = red.view().records[r];
        EXPECT_TRUE(is_white(record) ||
                    (record.red == 255 && record.green == 0 && record.blue == 0))
            << int{record.red} << "," << int{record.green} << "," << int{record.blue};
    }
    ASSERT_EQ(black.view().record_count, 1); // the spokes alone
    EXPECT_TRUE(is_white(black.view().records[0]));
}

// Green with one pixel in 30 blue: the blue specks fold into the green, so there is no blue
// marker and no outline around a speck.
TEST(ConvertImage, SmoothsNoiseIntoAreas) {
    const Fixture speckled{
        "speckled", 600, 450, [](int x, int y) {
            return scramble(static_cast<uint32_t>(x), static_cast<uint32_t>(y)) % 30 == 0
                       ? RgbColour{0, 0, 255}
                       : RgbColour{0, 200, 0};
        }};
    const OwnedPicture smoothed = convert(speckled);
    const OwnedPicture plain = convert({"plain", 600, 450, [](int, int) {
                                            return RgbColour{0, 200, 0};
                                        }});
    ASSERT_EQ(smoothed.view().record_count, plain.view().record_count);
    for (int r = 0; r < plain.view().record_count; ++r) {
        EXPECT_EQ(smoothed.view().records[r].blue, plain.view().records[r].blue);
        EXPECT_EQ(smoothed.view().records[r].point_count, plain.view().records[r].point_count);
    }
}

// A wide image leaves bands of black above and below: no marker there, and no wall along the
// image's edge (a wall along the whole width would fence the stream in).
TEST(ConvertImage, LeavesTheMarginEmpty) {
    const OwnedPicture wide = convert({"wide", 1600, 600, [](int, int) {
                                           return RgbColour{0, 0, 250};
                                       }});
    const int top = 120; // 640x240 at rows 120 to 359
    long walls_on_edge = 0;
    for (int r = 0; r < wide.view().record_count; ++r) {
        const PictureRecord& record = wide.view().records[r];
        for (int k = 0; k < record.point_count; ++k) {
            const PicturePoint& p = record.points[k];
            if (!is_white(record))
                EXPECT_TRUE(p.y >= top && p.y < 480 - top) << p.x << "," << p.y;
            else
                walls_on_edge += p.y == top || p.y == top - 1;
        }
    }
    EXPECT_LT(walls_on_edge, 40); // the spokes cross it, nothing runs along it
}

// Every pixel coloured: more candidates than the format holds, so the markers are thinned to
// fit, yet most of the budget is used.
TEST(ConvertImage, FillsThePointBudgetWithoutExceedingIt) {
    const OwnedPicture full =
        convert({"full", 640, 481, [](int x, int) {
                     return x < 320 ? RgbColour{250, 0, 0} : RgbColour{0, 0, 250};
                 }});
    EXPECT_LE(full.view().point_total, 65535);
    EXPECT_GT(full.view().point_total, 50000);
}
