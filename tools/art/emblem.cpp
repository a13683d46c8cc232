// The application icon's emblem, drawn by supersampling simple shapes in a unit square.
#include "tools/art/emblem.h"

#include "tools/picture_generator/geometry.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr RgbColour tile{0, 0, 0};
constexpr RgbColour stem{0, 192, 0};
constexpr RgbColour petal{0, 0, 255};
constexpr RgbColour petal_light{64, 255, 255};
constexpr RgbColour heart{255, 255, 0};
constexpr RgbColour centre_ring{64, 255, 255};
constexpr RgbColour calyx{128, 128, 0};

constexpr int samples = 6; // per pixel and axis

struct Flower {
    Vec2 centre;
    double radius;
    double turn; // degrees of the first petal
};

struct Bud {
    Vec2 centre;
    double radius;
};

// Everything in units of the icon's size; stems run from the bright centre outwards.
struct Layout {
    Vec2 middle;
    double centre_radius;
    double ring_radius;
    double stroke; // stem half width
    std::vector<Vec2> stem_ends;
    std::vector<Flower> flowers;
    std::vector<Bud> buds;
};

// At 32 pixels: the centre with two flowers, a bud and three bare stems. At 16 pixels that would
// blur into blobs, so the centre moves aside and leaves room for one large flower and a bud.
Layout layout_for(int size) {
    if (size >= 24)
        return {{0.5, 0.5},
                0.085,
                0.14,
                0.035,
                {{0.27, 0.27}, {0.75, 0.70}, {0.80, 0.22}, {0.18, 0.92}, {0.5, 0.96}, {0.97, 0.42}},
                {{{0.27, 0.27}, 0.21, -90}, {{0.75, 0.70}, 0.19, -54}},
                {{{0.80, 0.22}, 0.09}}};
    return {{0.656, 0.656},
            0.10,
            0.17,
            0.045,
            {{0.344, 0.344}, {0.844, 0.156}, {0.12, 0.95}, {0.98, 0.93}},
            {{{0.344, 0.344}, 0.31, -90}},
            {{{0.844, 0.156}, 0.13}}};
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

// The colour of a five-petalled flower at p, or `under` outside it.
RgbColour flower_colour(Vec2 p, const Flower& flower, RgbColour under) {
    const Vec2 d = p - flower.centre;
    const double r = length(d);
    if (r > flower.radius)
        return under;
    const double angle = std::atan2(d.y, d.x) * 180.0 / pi - flower.turn;
    if (r <= flower.radius * 0.3)
        return heart;
    // The outline swells five times round the centre; a light streak runs along each petal.
    const double swell = 0.5 + 0.5 * std::fabs(std::cos(angle * 2.5 * pi / 180.0));
    if (r > flower.radius * swell)
        return under;
    const bool streak =
        r < flower.radius * 0.6 && std::fabs(std::sin(angle * 2.5 * pi / 180.0)) < 0.12;
    return streak ? petal_light : petal;
}

RgbColour mean_colour(const std::vector<RgbColour>& colours) {
    int sum[3] = {0, 0, 0};
    for (const RgbColour& c : colours) {
        sum[0] += c.red;
        sum[1] += c.green;
        sum[2] += c.blue;
    }
    const int n = static_cast<int>(colours.size());
    return {static_cast<uint8_t>(sum[0] / n), static_cast<uint8_t>(sum[1] / n),
            static_cast<uint8_t>(sum[2] / n)};
}

// The colour most samples have; the first of them on a tie.
RgbColour commonest_colour(const std::vector<RgbColour>& colours) {
    size_t best = 0;
    int best_count = 0;
    for (size_t i = 0; i < colours.size(); ++i) {
        int count = 0;
        for (const RgbColour& c : colours)
            count +=
                c.red == colours[i].red && c.green == colours[i].green && c.blue == colours[i].blue;
        if (count > best_count) {
            best_count = count;
            best = i;
        }
    }
    return colours[best];
}

// The colour at a point of the unit square; later shapes lie on top.
RgbColour colour_at(Vec2 p, const Layout& layout) {
    RgbColour colour = tile;
    for (const Vec2& end : layout.stem_ends)
        if (distance_to_segment(p, layout.middle, end) <= layout.stroke)
            colour = stem;
    for (const Bud& bud : layout.buds) {
        if (length(p - bud.centre) <= bud.radius) {
            const double toward_centre =
                dot(p - bud.centre, normalised(layout.middle - bud.centre));
            colour = toward_centre > bud.radius * 0.35 ? calyx : petal;
        }
    }
    for (const Flower& flower : layout.flowers)
        colour = flower_colour(p, flower, colour);
    const double from_middle = length(p - layout.middle);
    if (from_middle <= layout.ring_radius)
        colour = from_middle <= layout.centre_radius ? heart : centre_ring;
    return colour;
}

} // namespace

EmblemImage draw_emblem(int size, EmblemEdges edges) {
    const Layout layout = layout_for(size);
    EmblemImage image{RgbPixels(size, size),
                      std::vector<uint8_t>(static_cast<size_t>(size) * size)};
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            std::vector<RgbColour> hits;
            for (int sy = 0; sy < samples; ++sy) {
                for (int sx = 0; sx < samples; ++sx) {
                    const Vec2 p{(x + (sx + 0.5) / samples) / size,
                                 (y + (sy + 0.5) / samples) / size};
                    if (inside_tile(p))
                        hits.push_back(colour_at(p, layout));
                }
            }
            const bool opaque = hits.size() * 2 >= samples * samples;
            image.opaque[static_cast<size_t>(y) * size + x] = opaque;
            if (opaque)
                image.colours.at(x, y) =
                    edges == EmblemEdges::smooth ? mean_colour(hits) : commonest_colour(hits);
        }
    }
    return image;
}
