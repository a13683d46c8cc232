// The plant, drawn from geometric primitives. The open space (centre disc, branch channels,
// leaves, flower and bud chambers) is laid out first; its outline becomes the white walls, and
// the colours go inside.
//
// Sections: layout tables | centre disc | branches | leaves | flowers | buds | draw_plant
#include "tools/picture_generator/plant_drawing.h"

#include "tools/picture_generator/plant_colours.h"
#include "tools/picture_generator/raster.h"

#include <cmath>
#include <cstdint>

namespace {

// ---- layout tables -----------------------------------------------------------------------------

const Vec2 centre{320, 240};

constexpr double inner_circle_radius = 27;
constexpr double outer_circle_radius = 41;
// The disc's rim, where the branches start, is scalloped: its radius swings between 58 and 68.
constexpr double disc_radius = 63;
constexpr double rim_swing = 5;
constexpr int rim_scallops = 12;
constexpr double gap_width = 7; // pixels of each gap in the two circles
constexpr double inner_gap_angles[] = {30, 90, 150, 210, 270, 330};
constexpr double outer_gap_angles[] = {0, 60, 120, 180, 240, 300};

// Half the width of a branch channel: main branches taper from the ring outwards, forks are
// thinner from the start.
constexpr double main_channel_radius[2] = {4.0, 2.8};
constexpr double fork_channel_radius[2] = {3.2, 2.6};

struct Branch {
    bool fork;                  // false: starts at the ring; true: forks from the branch before
    bool to_edge;               // runs towards the edge and ends there in a narrow mouth
    std::vector<Vec2> controls; // from the ring (or the fork) outwards
};

const Branch branches[] = {
    {false, false, {{318, 200}, {312, 150}, {304, 118}, {300, 100}}}, // 0 up, top flower
    {true, true, {{310, 142}, {335, 102}, {358, 55}, {372, -6}}},     // 1 fork to the top edge
    {false,
     false,
     {{280, 212}, {220, 178}, {160, 150}, {100, 133}, {80, 127}}}, // 2 upper left flower
    {true, false, {{212, 174}, {184, 128}, {164, 82}, {156, 52}}}, // 3 fork up, a leaf at its end
    {false, false, {{280, 238}, {210, 229}, {160, 220}, {135, 215}}}, // 4 left flower
    {true, true, {{196, 226}, {130, 256}, {65, 282}, {-6, 298}}},     // 5 fork to the left edge
    {false, false, {{360, 203}, {420, 160}, {490, 120}, {548, 84}, {560, 76}}}, // 6 upper right bud
    {true, true, {{455, 140}, {472, 90}, {486, 40}, {492, -6}}},      // 7 fork to the top edge
    {false, false, {{370, 245}, {440, 255}, {500, 270}, {546, 284}}}, // 8 right flower
    {true, false, {{480, 265}, {530, 232}, {574, 203}, {592, 194}}},  // 9 fork to the right bud
    {false, false, {{345, 280}, {375, 330}, {400, 365}, {412, 380}}}, // 10 lower flower
    {true,
     true,
     {{366, 315}, {430, 332}, {500, 362}, {570, 400}, {646, 432}}},   // 11 fork to the right edge
    {false, true, {{318, 290}, {312, 350}, {302, 420}, {296, 486}}},  // 12 down to the bottom
    {false, false, {{282, 278}, {220, 322}, {160, 366}, {128, 394}}}, // 13 lower left bud
    {true, true, {{205, 333}, {192, 400}, {180, 486}}},               // 14 fork to the bottom
};
constexpr int branch_count = sizeof branches / sizeof branches[0];

enum class LeafTone {
    plain,
    shaded, // one half dark: the lower leaves
    marked, // a light streak beside the midrib
};

struct Leaf {
    int branch;
    double fraction; // where along the branch it grows
    int side;        // +1 right of the branch's direction, -1 left, 0 at the branch's end
    double angle;    // degrees between the branch and the leaf's axis
    double length;
    double half_width;
    LeafTone tone;
};

const Leaf leaves[] = {
    {0, 0.45, -1, 50, 30, 8, LeafTone::plain},   {1, 0.55, 1, 45, 28, 8, LeafTone::plain},
    {2, 0.16, 1, 50, 30, 9, LeafTone::plain},    {2, 0.72, -1, 45, 26, 7, LeafTone::marked},
    {3, 1.0, 0, 0, 30, 9, LeafTone::plain},      {4, 0.30, -1, 55, 28, 8, LeafTone::plain},
    {5, 0.55, 1, 50, 30, 8, LeafTone::plain},    {6, 0.35, 1, 50, 30, 8, LeafTone::plain},
    {6, 0.80, -1, 45, 26, 7, LeafTone::marked},  {7, 0.55, -1, 45, 28, 8, LeafTone::plain},
    {8, 0.45, 1, 50, 30, 8, LeafTone::plain},    {9, 0.50, -1, 45, 24, 7, LeafTone::plain},
    {10, 0.45, 1, 55, 28, 8, LeafTone::shaded},  {11, 0.55, 1, 45, 32, 9, LeafTone::shaded},
    {12, 0.60, -1, 50, 32, 9, LeafTone::shaded}, {13, 0.45, 1, 50, 30, 8, LeafTone::shaded},
    {14, 0.55, 1, 45, 28, 8, LeafTone::plain},
};

enum class FlowerStyle { upper_left, left, top, right, lower };

struct Flower {
    Vec2 centre;
    int branch; // the branch whose channel ends in it
    FlowerStyle style;
};

const Flower flowers[] = {
    {{62, 123}, 2, FlowerStyle::upper_left}, {{299, 83}, 0, FlowerStyle::top},
    {{117, 212}, 4, FlowerStyle::left},      {{566, 290}, 8, FlowerStyle::right},
    {{425, 395}, 10, FlowerStyle::lower},
};

enum class BudStyle { upper_right, right, lower_left };

struct Bud {
    Vec2 centre;
    int branch;
    BudStyle style;
};

const Bud buds[] = {
    {{574, 65}, 6, BudStyle::upper_right},
    {{606, 187}, 9, BudStyle::right},
    {{115, 406}, 13, BudStyle::lower_left},
};

constexpr double petal_distance = 12; // from the flower centre to a petal's centre
constexpr double petal_length = 12;   // half the petal along its axis
constexpr double petal_width = 7.5;   // half the petal across
constexpr double flower_heart_radius = 7;

// A small deterministic generator for the scattered dots (xorshift32).
class DotSource {
  public:
    explicit DotSource(uint32_t seed) : state_(seed) {}
    uint32_t next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }

  private:
    uint32_t state_;
};

std::vector<Vec2> branch_path(int b) {
    return smooth_path(branches[b].controls, 0.5);
}

// The centre of the flower or bud in which branch b ends, if any.
bool branch_blossom(int b, Vec2& blossom_centre) {
    for (const Flower& flower : flowers)
        if (flower.branch == b)
            return blossom_centre = flower.centre, true;
    for (const Bud& bud : buds)
        if (bud.branch == b)
            return blossom_centre = bud.centre, true;
    return false;
}

double channel_radius(int b, double fraction) {
    const double* radius = branches[b].fork ? fork_channel_radius : main_channel_radius;
    return radius[0] + (radius[1] - radius[0]) * fraction;
}

// ---- centre disc -------------------------------------------------------------------------------

// The rim's radius in the direction of p.
double rim_radius(Vec2 p) {
    const double angle = std::atan2(p.y - centre.y, p.x - centre.x);
    return disc_radius + rim_swing * std::cos(rim_scallops * angle);
}

bool inside_rim(Vec2 p) {
    return length(p - centre) <= rim_radius(p);
}

void open_centre_disc(PlantCanvas& canvas) {
    const Vec2 reach{disc_radius + rim_swing, disc_radius + rim_swing};
    for_each_cell_where(centre - reach, centre + reach, inside_rim,
                        [&](int x, int y) { canvas.open(x, y); });
}

// A circle of wall around the centre, broken at the given angles.
template <size_t N>
void wall_broken_circle(PlantCanvas& canvas, double radius, const double (&gaps)[N]) {
    const double gap_degrees = degrees_from_radians(gap_width / radius);
    for (size_t i = 0; i < N; ++i) {
        const double from = gaps[i] + gap_degrees / 2;
        const double to = gaps[(i + 1) % N] - gap_degrees / 2 + (i + 1 == N ? 360 : 0);
        for_each_arc_cell(centre, radius, from, to, [&](int x, int y) { canvas.wall(x, y); });
    }
}

// Scattered single pixels: yellow and pink inside the inner circle, blue-violet and lavender
// between the circles, green and olive in the outer band. The 7x7 square around the centre stays
// dark, so the first moves out of the start pixels are the plain radial ones.
void paint_disc_dots(PlantCanvas& canvas) {
    DotSource dots(20260101);
    for_each_disc_cell(centre, disc_radius + rim_swing, [&](int x, int y) {
        const double r = length(Vec2{static_cast<double>(x), static_cast<double>(y)} - centre);
        const bool near_start = std::abs(x - static_cast<int>(centre.x)) <= 3 &&
                                std::abs(y - static_cast<int>(centre.y)) <= 3;
        const uint32_t roll = dots.next() % 1000;
        if (near_start || !canvas.is_open(x, y))
            return;
        if (r < inner_circle_radius - 1.5) {
            if (roll < 70)
                canvas.paint(x, y, plant_colours::flower_centre);
            else if (roll < 85)
                canvas.paint(x, y, plant_colours::disc_pink);
        } else if (r > inner_circle_radius + 1.5 && r < outer_circle_radius - 1.5) {
            if (roll < 30)
                canvas.paint(x, y, plant_colours::disc_violet);
            else if (roll < 90)
                canvas.paint(x, y, plant_colours::bud_tip);
        } else if (r > outer_circle_radius + 1.5 &&
                   r < rim_radius({static_cast<double>(x), static_cast<double>(y)}) - 1) {
            if (roll < 60)
                canvas.paint(x, y, plant_colours::leaf);
            else if (roll < 90)
                canvas.paint(x, y, plant_colours::calyx);
        }
    });
}

// ---- branches ----------------------------------------------------------------------------------

// Branches towards the edge end this far inside it, in a narrow mouth: the channel fills up
// behind the mouth and shows as a stem, while the stream still leaves through it.
constexpr double branch_end_inset = 12;
constexpr double branch_mouth_radius = 1.0;

bool before_branch_end(Vec2 p) {
    return p.x >= branch_end_inset && p.x <= canvas_width - 1 - branch_end_inset &&
           p.y >= branch_end_inset && p.y <= canvas_height - 1 - branch_end_inset;
}

void open_branches(PlantCanvas& canvas) {
    for (int b = 0; b < branch_count; ++b) {
        std::vector<Vec2> path = branch_path(b);
        Vec2 blossom;
        if (branch_blossom(b, blossom)) {
            // A channel that ends in a flower or bud runs on into its heart.
            path.push_back(blossom);
        } else if (branches[b].to_edge) {
            size_t kept = 1;
            while (kept < path.size() && before_branch_end(path[kept]))
                ++kept;
            path.resize(kept);
            const Vec2 tip = path.back();
            const Vec2 outwards = normalised(tip - path[path.size() - 2]);
            for_each_disc_cell(tip + outwards * (channel_radius(b, 1) + 1), branch_mouth_radius,
                               [&](int x, int y) { canvas.keep_open(x, y); });
        }
        for_each_tube_cell(path, channel_radius(b, 0), channel_radius(b, 1),
                           [&](int x, int y) { canvas.open(x, y); });
    }
}

// ---- leaves ------------------------------------------------------------------------------------

struct LeafFrame {
    Vec2 base;
    Vec2 axis;   // from base to tip
    Vec2 across; // a quarter turn from the axis
    double length;
    double half_width;
};

LeafFrame leaf_frame(const Leaf& leaf) {
    const PathPosition at = position_along(branch_path(leaf.branch), leaf.fraction);
    const Vec2 side = perpendicular(at.tangent) * leaf.side;
    const double radians = radians_from_degrees(leaf.angle);
    const Vec2 axis = normalised(at.tangent * std::cos(radians) + side * std::sin(radians));
    const Vec2 base = at.point + side * (channel_radius(leaf.branch, leaf.fraction) + 2.5);
    return {base, axis, perpendicular(axis), leaf.length, leaf.half_width};
}

// The leaf's half width at `u` pixels from its base: round near the base, pointed at the tip.
double leaf_half_width_at(const LeafFrame& frame, double u) {
    const double t = u / frame.length;
    if (t < 0 || t > 1)
        return -1;
    return frame.half_width * std::pow(std::sin(pi * std::pow(t, 0.8)), 0.9);
}

template <class Visit> void for_each_leaf_cell(const LeafFrame& frame, Visit visit) {
    const Vec2 tip = frame.base + frame.axis * frame.length;
    const Vec2 reach{frame.half_width + 1, frame.half_width + 1};
    const Vec2 low{std::fmin(frame.base.x, tip.x) - reach.x,
                   std::fmin(frame.base.y, tip.y) - reach.y};
    const Vec2 high{std::fmax(frame.base.x, tip.x) + reach.x,
                    std::fmax(frame.base.y, tip.y) + reach.y};
    for_each_cell_where(
        low, high,
        [&](Vec2 p) {
            const double u = dot(p - frame.base, frame.axis);
            const double v = dot(p - frame.base, frame.across);
            return std::fabs(v) <= leaf_half_width_at(frame, u);
        },
        [&](int x, int y) {
            const Vec2 p{static_cast<double>(x), static_cast<double>(y)};
            visit(x, y, dot(p - frame.base, frame.axis), dot(p - frame.base, frame.across));
        });
}

void open_leaves(PlantCanvas& canvas) {
    for (const Leaf& leaf : leaves) {
        const LeafFrame frame = leaf_frame(leaf);
        for_each_leaf_cell(frame, [&](int x, int y, double, double) { canvas.open(x, y); });
        // The stalk: a narrow opening from the channel into the leaf.
        const PathPosition at = position_along(branch_path(leaf.branch), leaf.fraction);
        for_each_tube_cell({at.point, frame.base + frame.axis * 4.0}, 1.8, 1.8,
                           [&](int x, int y) { canvas.open(x, y); });
    }
}

// The midrib along the axis, and on each side two veins that leave it slanting towards the tip.
bool on_leaf_vein(const LeafFrame& frame, double u, double v) {
    if (std::fabs(v) < 0.6)
        return u > 4 && u < frame.length - 4;
    const double side = std::fabs(v);
    if (side > leaf_half_width_at(frame, u) - 1.5)
        return false;
    for (const double start : {0.3, 0.55}) {
        const double along = u - frame.length * start;
        if (along > 0 && std::fabs(along - side * 1.2) < 0.6)
            return true;
    }
    return false;
}

void paint_leaves(PlantCanvas& canvas) {
    for (const Leaf& leaf : leaves) {
        const LeafFrame frame = leaf_frame(leaf);
        for_each_leaf_cell(frame, [&](int x, int y, double u, double v) {
            if (u < 3)
                return; // the stalk end stays dark so the stream enters freely
            RgbColour colour = plant_colours::leaf;
            if (on_leaf_vein(frame, u, v))
                colour = plant_colours::midrib;
            else if (leaf.tone == LeafTone::shaded && v < -frame.half_width * 0.45)
                colour = plant_colours::leaf_shade;
            else if (leaf.tone == LeafTone::marked && v > frame.half_width * 0.25 &&
                     v < frame.half_width * 0.5 && u > frame.length * 0.3 && u < frame.length * 0.7)
                colour = plant_colours::deep_ring;
            canvas.paint(x, y, colour);
        });
    }
}

// ---- flowers -----------------------------------------------------------------------------------

// The direction from which the flower's channel arrives, in degrees.
double arrival_angle(const std::vector<Vec2>& path, Vec2 target) {
    const Vec2 from = normalised(path.back() - target);
    return degrees_from_radians(std::atan2(from.y, from.x));
}

// Petal k points this many degrees round; the channel arrives between two petals.
double petal_angle(double arrival, int k) {
    return arrival + 36 + 72 * k;
}

constexpr int flower_heart = -1;   // PetalPoint::petal of the heart
constexpr int outside_flower = -2; // PetalPoint::petal of a point outside the flower
constexpr int exit_petal = 2;      // the petal opposite the channel, whose tip lets the stream on

struct PetalPoint {
    int petal;     // which petal (0 to 4), flower_heart or outside_flower
    double along;  // distance from the flower centre along the petal's axis
    double across; // signed distance from the axis
};

bool inside_petal(Vec2 p, Vec2 flower_centre, double angle) {
    const Vec2 axis = direction_at(angle);
    const Vec2 d = p - (flower_centre + axis * petal_distance);
    const double u = dot(d, axis) / petal_length;
    const double v = dot(d, perpendicular(axis)) / petal_width;
    return u * u + v * v <= 1.0;
}

PetalPoint locate_in_flower(Vec2 p, const Flower& flower, double arrival) {
    const Vec2 d = p - flower.centre;
    if (length(d) <= flower_heart_radius)
        return {flower_heart, length(d), 0};
    for (int k = 0; k < 5; ++k) {
        const double angle = petal_angle(arrival, k);
        if (inside_petal(p, flower.centre, angle)) {
            const Vec2 axis = direction_at(angle);
            return {k, dot(d, axis), dot(d, perpendicular(axis))};
        }
    }
    return {outside_flower, 0, 0};
}

template <class Visit> void for_each_flower_cell(const Flower& flower, Visit visit) {
    const double arrival = arrival_angle(branch_path(flower.branch), flower.centre);
    const double reach = petal_distance + petal_length + 1;
    for_each_cell_where(
        flower.centre - Vec2{reach, reach}, flower.centre + Vec2{reach, reach},
        [&](Vec2 p) { return locate_in_flower(p, flower, arrival).petal != outside_flower; },
        [&](int x, int y) {
            visit(x, y,
                  locate_in_flower({static_cast<double>(x), static_cast<double>(y)}, flower,
                                   arrival));
        });
}

void open_flowers(PlantCanvas& canvas) {
    for (const Flower& flower : flowers) {
        for_each_flower_cell(flower, [&](int x, int y, const PetalPoint&) { canvas.open(x, y); });
        const double arrival = arrival_angle(branch_path(flower.branch), flower.centre);
        const Vec2 tip = flower.centre + direction_at(petal_angle(arrival, exit_petal)) *
                                             (petal_distance + petal_length + 1);
        for_each_disc_cell(tip, 1.6, [&](int x, int y) { canvas.keep_open(x, y); });
    }
}

struct FlowerColours {
    RgbColour highlight;
    RgbColour second_highlight;
    RgbColour ring;
};

FlowerColours flower_colours(FlowerStyle style) {
    switch (style) {
    case FlowerStyle::upper_left:
    case FlowerStyle::left:
        return {plant_colours::cyan_highlight, plant_colours::cream_highlight,
                plant_colours::bright_ring};
    case FlowerStyle::top:
        return {plant_colours::light_highlight, plant_colours::pink_highlight,
                plant_colours::bright_ring};
    case FlowerStyle::right:
        return {plant_colours::light_highlight, plant_colours::mint_highlight,
                plant_colours::deep_ring};
    case FlowerStyle::lower:
        break;
    }
    return {plant_colours::light_highlight, plant_colours::pink_highlight,
            plant_colours::deep_ring};
}

void paint_flowers(PlantCanvas& canvas) {
    for (const Flower& flower : flowers) {
        const FlowerColours colours = flower_colours(flower.style);
        for_each_flower_cell(flower, [&](int x, int y, const PetalPoint& at) {
            RgbColour colour = plant_colours::petal;
            if (at.petal == flower_heart) {
                colour = at.along <= 4.2 ? plant_colours::flower_centre : colours.ring;
            } else if (at.along > 10 && at.along < 18 && std::fabs(at.across + 2) < 0.8) {
                colour = colours.highlight;
            } else if (at.along > 13 && at.along < 17 && std::fabs(at.across - 2.5) < 0.8) {
                colour = colours.second_highlight;
            } else if (at.along > 8 && at.along < 11 && std::fabs(at.across - 1) < 1.0) {
                colour = plant_colours::pink_highlight;
            } else if (flower.style == FlowerStyle::upper_left && at.across > 5) {
                colour = plant_colours::petal_shade;
            }
            canvas.paint(x, y, colour);
        });
    }
}

// ---- buds --------------------------------------------------------------------------------------

struct BudPoint {
    double along;  // from the bud's centre towards its tip
    double across; // signed distance from the axis
};

constexpr double bud_base_radius = 8;
constexpr double bud_tip_reach = 19;

bool inside_bud(const BudPoint& p) {
    if (p.along * p.along + p.across * p.across <= bud_base_radius * bud_base_radius)
        return true;
    if (p.along < 0 || p.along > bud_tip_reach)
        return false;
    return std::fabs(p.across) <= bud_base_radius * (1 - p.along / bud_tip_reach);
}

template <class Visit> void for_each_bud_cell(const Bud& bud, Visit visit) {
    const Vec2 axis = normalised(bud.centre - branch_path(bud.branch).back());
    const double reach = bud_tip_reach + 1;
    auto locate = [&](Vec2 p) {
        const Vec2 d = p - bud.centre;
        return BudPoint{dot(d, axis), dot(d, perpendicular(axis))};
    };
    for_each_cell_where(
        bud.centre - Vec2{reach, reach}, bud.centre + Vec2{reach, reach},
        [&](Vec2 p) { return inside_bud(locate(p)); },
        [&](int x, int y) {
            visit(x, y, locate({static_cast<double>(x), static_cast<double>(y)}));
        });
}

void open_buds(PlantCanvas& canvas) {
    for (const Bud& bud : buds)
        for_each_bud_cell(bud, [&](int x, int y, const BudPoint&) { canvas.open(x, y); });
}

void paint_buds(PlantCanvas& canvas) {
    for (const Bud& bud : buds) {
        for_each_bud_cell(bud, [&](int x, int y, const BudPoint& at) {
            RgbColour colour = plant_colours::petal;
            const bool calyx = at.along < -2.5 || (std::fabs(at.across) > 4.5 && at.along < 3);
            if (calyx) {
                colour = plant_colours::calyx;
                if (bud.style == BudStyle::lower_left && at.across < 0)
                    colour = plant_colours::calyx_shade;
                if (at.along < -5.5)
                    colour = bud.style == BudStyle::upper_right ? plant_colours::deep_ring
                                                                : plant_colours::leaf;
            } else if (bud.style == BudStyle::upper_right && at.across > 2.5) {
                colour = plant_colours::petal_shade;
            } else if (bud.style == BudStyle::lower_left && at.along > 9) {
                colour = plant_colours::bud_tip;
            } else if (std::fabs(at.across + 1.5) < 0.7 && at.along > 0 && at.along < 8) {
                colour = bud.style == BudStyle::lower_left ? plant_colours::bud_touch
                                                           : plant_colours::light_highlight;
            }
            canvas.paint(x, y, colour);
        });
    }
}

// Seven grey pebbles under the plant. Grey is no palette entry, so they do nothing.
void paint_pebbles(PlantCanvas& canvas) {
    const int pebbles[][2] = {{257, 452}, {259, 453}, {262, 452}, {266, 454},
                              {270, 453}, {273, 455}, {276, 453}};
    for (const auto& pebble : pebbles)
        canvas.paint(pebble[0], pebble[1], plant_colours::grey);
}

} // namespace

// ---- draw_plant --------------------------------------------------------------------------------

void draw_plant(PlantCanvas& canvas) {
    open_centre_disc(canvas);
    open_branches(canvas);
    open_leaves(canvas);
    open_flowers(canvas);
    open_buds(canvas);
    wall_broken_circle(canvas, inner_circle_radius, inner_gap_angles);
    wall_broken_circle(canvas, outer_circle_radius, outer_gap_angles);
    canvas.close_outline();
    canvas.seal_corner_leaks();

    paint_disc_dots(canvas);
    paint_leaves(canvas);
    paint_flowers(canvas);
    paint_buds(canvas);
    paint_pebbles(canvas);
}
