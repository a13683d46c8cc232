// The application icon's emblem, drawn by supersampling simple shapes in a unit square.
#include "tools/art/emblem.h"

#include "tools/picture_generator/geometry.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr RgbColour tile{0, 0, 0};
constexpr RgbColour stem{0, 192, 0};
constexpr RgbColour petal{0, 0, 255};
constexpr RgbColour petal_light{64, 255, 255};
constexpr RgbColour heart{255, 255, 0};
constexpr RgbColour centre_glow{255, 255, 128};
constexpr RgbColour centre_ring{64, 255, 255};
constexpr RgbColour calyx{128, 128, 0};

constexpr int samples = 6; // per pixel and axis

struct Flower {
    Vec2 centre;
    double radius;
    double turn; // degrees of the first petal
};

struct Layout {
    double stroke; // stem half width, in units of the icon's size
    double centre_radius;
    double ring_radius;
    Flower flowers[2];
    Vec2 bud;
    double bud_radius;
};

Layout layout_for(int size) {
    // Below 24 pixels the details would blur into each other: fewer, bolder shapes.
    const double pixel = 1.0 / size;
    Layout layout{};
    layout.stroke = std::max(0.035, 0.55 * pixel);
    layout.centre_radius = std::max(0.085, 1.3 * pixel);
    layout.ring_radius = layout.centre_radius + std::max(0.05, 0.9 * pixel);
    layout.flowers[0] = {{0.27, 0.27}, size < 24 ? 0.25 : 0.21, -90};
    layout.flowers[1] = {{0.75, 0.70}, size < 24 ? 0.22 : 0.19, -54};
    layout.bud = {0.80, 0.22};
    layout.bud_radius = size < 24 ? 0.11 : 0.09;
    return layout;
}

double distance_to_segment(Vec2 p, Vec2 a, Vec2 b) {
    const Vec2 ab = b - a;
    const double t = std::clamp(dot(p - a, ab) / dot(ab, ab), 0.0, 1.0);
    return length(p - (a + ab * t));
}

bool inside_tile(Vec2 p) {
    const double corner = 0.18;
    const double cx = std::clamp(p.x, corner, 1 - corner);
    const double cy = std::clamp(p.y, corner, 1 - corner);
    return length(p - Vec2{cx, cy}) <= corner;
}

// The colour at a point of the unit square; later shapes lie on top.
RgbColour colour_at(Vec2 p, const Layout& layout) {
    const Vec2 middle{0.5, 0.5};
    RgbColour colour = tile;
    const Vec2 stem_ends[] = {layout.flowers[0].centre,
                              layout.flowers[1].centre,
                              layout.bud,
                              {0.18, 0.92},
                              {0.5, 0.96},
                              {0.97, 0.42}};
    for (const Vec2& end : stem_ends)
        if (distance_to_segment(p, middle, end) <= layout.stroke)
            colour = stem;

    const double bud_distance = length(p - layout.bud);
    if (bud_distance <= layout.bud_radius)
        colour = dot(p - layout.bud, normalised(layout.bud - middle)) < -layout.bud_radius * 0.3
                     ? calyx
                     : petal;

    for (const Flower& flower : layout.flowers) {
        const Vec2 d = p - flower.centre;
        const double r = length(d);
        if (r > flower.radius)
            continue;
        const double angle = std::atan2(d.y, d.x) * 180.0 / 3.14159265358979323846 - flower.turn;
        // Five rounded petals: the outline swells five times round the centre.
        const double swell =
            0.62 + 0.38 * std::fabs(std::cos(angle * 5 / 2 * 3.14159265358979323846 / 180.0));
        if (r <= flower.radius * swell)
            colour = r < flower.radius * 0.55 &&
                             std::fabs(std::sin(angle * 3.14159265358979323846 / 36)) < 0.2
                         ? petal_light
                         : petal;
        if (r <= flower.radius * 0.3)
            colour = heart;
    }

    const double from_middle = length(p - middle);
    if (from_middle <= layout.ring_radius)
        colour = centre_ring;
    if (from_middle <= layout.centre_radius)
        colour = from_middle < layout.centre_radius * 0.5 ? centre_glow : heart;
    return colour;
}

} // namespace

EmblemImage draw_emblem(int size) {
    const Layout layout = layout_for(size);
    EmblemImage image{RgbPixels(size, size),
                      std::vector<uint8_t>(static_cast<size_t>(size) * size)};
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            int sum[3] = {0, 0, 0};
            int covered = 0;
            for (int sy = 0; sy < samples; ++sy) {
                for (int sx = 0; sx < samples; ++sx) {
                    const Vec2 p{(x + (sx + 0.5) / samples) / size,
                                 (y + (sy + 0.5) / samples) / size};
                    if (!inside_tile(p))
                        continue;
                    const RgbColour c = colour_at(p, layout);
                    sum[0] += c.red;
                    sum[1] += c.green;
                    sum[2] += c.blue;
                    ++covered;
                }
            }
            const bool opaque = covered * 2 >= samples * samples;
            image.opaque[static_cast<size_t>(y) * size + x] = opaque;
            if (opaque)
                image.colours.at(x, y) = {static_cast<uint8_t>(sum[0] / covered),
                                          static_cast<uint8_t>(sum[1] / covered),
                                          static_cast<uint8_t>(sum[2] / covered)};
        }
    }
    return image;
}
