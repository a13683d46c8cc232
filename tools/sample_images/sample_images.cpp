// The sample images, each a function of the pixel position only, so any row can be drawn alone.
//
// Sections: helpers | landscape | illustration | mostly white | mostly black | tiny | samples
#include "tools/sample_images/sample_images.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

namespace {

// ---- helpers -----------------------------------------------------------------------------------

struct Colour {
    double red, green, blue;
};

Colour mix(Colour a, Colour b, double t) {
    t = std::clamp(t, 0.0, 1.0);
    return {a.red + (b.red - a.red) * t, a.green + (b.green - a.green) * t,
            a.blue + (b.blue - a.blue) * t};
}

// Also used as a divide: shade(sum, 1.0 / covered) averages a colour sum.
Colour shade(Colour c, double factor) {
    return {c.red * factor, c.green * factor, c.blue * factor};
}

// A well-mixed 32-bit hash of a position and a seed.
uint32_t hash(uint32_t x, uint32_t y, uint32_t seed) {
    // The three inputs are combined, then alternating xor-shifts and multiplies spread every input
    // bit over the result, so neighbouring positions give unrelated values.
    uint32_t h = x * 0x9E3779B1u ^ (y + 0x7F4A7C15u) * 0x85EBCA77u ^ seed * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h;
}

// Uniform in [0, 1).
double random_at(uint32_t x, uint32_t y, uint32_t seed) {
    // Dividing by 2^32 maps the largest hash, 2^32 - 1, to just below 1.
    return hash(x, y, seed) / 4294967296.0;
}

// Smooth value noise in [0, 1) with features about one unit apart.
double value_noise(double u, double v, uint32_t seed) {
    const double fu = std::floor(u), fv = std::floor(v);
    // The cast through int32_t makes negative lattice coordinates wrap consistently into uint32_t.
    const auto x = static_cast<uint32_t>(static_cast<int32_t>(fu));
    const auto y = static_cast<uint32_t>(static_cast<int32_t>(fv));
    double tu = u - fu, tv = v - fv;
    // Smoothstep 3t² - 2t³ has zero slope at lattice points, so the noise shows no creases; t =
    // 0.25 becomes about 0.156 and 0.5 stays 0.5.
    tu = tu * tu * (3 - 2 * tu);
    tv = tv * tv * (3 - 2 * tv);
    // Bilinear blend of the four corner values, so the result stays within [0, 1).
    const double top = random_at(x, y, seed) * (1 - tu) + random_at(x + 1, y, seed) * tu;
    const double bottom = random_at(x, y + 1, seed) * (1 - tu) + random_at(x + 1, y + 1, seed) * tu;
    return top * (1 - tv) + bottom * tv;
}

void put(uint8_t* rgba, int x, Colour c, double alpha = 1.0) {
    auto channel = [](double value) {
        // Grain and shading can push values outside the byte range, so they are rounded and then
        // clamped to 0..255.
        return static_cast<uint8_t>(std::clamp(std::lround(value), 0L, 255L));
    };
    uint8_t* pixel = rgba + static_cast<size_t>(x) * 4;
    pixel[0] = channel(c.red);
    pixel[1] = channel(c.green);
    pixel[2] = channel(c.blue);
    pixel[3] = channel(alpha * 255);
}

// The normalised squared distance from the centre is exactly 1 on the ellipse's edge.
double ellipse(double u, double v, double cu, double cv, double ru, double rv) {
    const double du = (u - cu) / ru, dv = (v - cv) / rv;
    return du * du + dv * dv; // below 1 inside
}

// ---- landscape ---------------------------------------------------------------------------------

Colour sky(double u, double v) {
    // v / 0.55 is clamped inside mix, so the sky is at its lightest from v = 0.55 down.
    Colour c = mix({60, 120, 205}, {195, 222, 245}, v / 0.55);
    // Scaling u by 1.333 keeps the sun round on a 4:3 image such as the photo's 1600x1200.
    const double sun = std::hypot((u - 0.76) * 1.333, v - 0.2);
    if (sun < 0.055)
        return {255, 232, 130};
    // The glow fades exponentially outside the disc; 0.1 past its edge the weight is 0.6 · e^-1.8
    // ≈ 0.1.
    c = mix(c, {255, 240, 200}, 0.6 * std::exp(-(sun - 0.055) * 18));
    for (const auto& cloud : {std::array<double, 4>{0.22, 0.16, 0.12, 0.035},
                              std::array<double, 4>{0.45, 0.1, 0.08, 0.025},
                              std::array<double, 4>{0.55, 0.28, 0.1, 0.03}}) {
        // The noise term shifts the ellipse value by up to ±0.25, so the cloud edges are ragged.
        const double inside = ellipse(u, v, cloud[0], cloud[1], cloud[2], cloud[3]) +
                              0.5 * (value_noise(u * 40, v * 40, 7) - 0.5);
        // With the factor 3, the cloud turns fully white once inside drops below 2/3.
        if (inside < 1)
            c = mix(c, {245, 245, 250}, (1 - inside) * 3);
    }
    return c;
}

double ridge(double u) {
    return 0.44 + 0.07 * std::sin(7 * u + 0.5) + 0.035 * std::sin(19 * u + 1.3) +
           0.02 * (value_noise(u * 30, 0.5, 3) - 0.5);
}

Colour ground(double u, double v) {
    const double texture = value_noise(u * 60, v * 60, 11) - 0.5;
    Colour meadow = mix({95, 165, 65}, {45, 110, 40}, (v - 0.6) / 0.4 + texture * 0.8);
    // The pond is tested before the flowers, so no flower dot lands in the water.
    if (ellipse(u, v, 0.3, 0.78, 0.19, 0.075) < 1) {
        const double ripple = std::sin(v * 900 + value_noise(u * 20, v * 20, 5) * 6) * 0.5 + 0.5;
        return mix({40, 85, 165}, {120, 160, 215}, ripple * 0.5);
    }
    // Flowers: scattered red and yellow dots in the meadow.
    const double patch = value_noise(u * 25, v * 25, 13);
    // Patch values from 0.8 to 0.9 give yellow dots; values above 0.9 give red ones.
    if (patch > 0.8)
        meadow = patch > 0.9 ? Colour{220, 40, 40} : Colour{240, 210, 50};
    return meadow;
}

Colour house(double u, double v, Colour behind) {
    // Walls come first, then the door and window inside them.
    if (u > 0.62 && u < 0.72 && v > 0.58 && v < 0.68) {
        if (u > 0.655 && u < 0.675 && v > 0.63)
            return {100, 60, 30};
        if (u > 0.635 && u < 0.65 && v > 0.6 && v < 0.62)
            return {250, 240, 180};
        return {225, 205, 160};
    }
    const double roof_top = 0.52, roof_base = 0.58;
    // The roof's half-width equals the depth below roof_top, reaching 0.06 at the base, just wider
    // than the walls' half-width of 0.05.
    if (v > roof_top && v <= roof_base && std::abs(u - 0.67) < (v - roof_top) / 0.06 * 0.06)
        return {185, 45, 35};
    return behind;
}

Colour trees(double u, double v, Colour behind) {
    constexpr double spots[][3] = {{0.08, 0.62, 0.05},
                                   {0.15, 0.64, 0.04},
                                   {0.5, 0.6, 0.045},
                                   {0.85, 0.66, 0.06},
                                   {0.93, 0.62, 0.045}};
    // Earlier trees in the list cover later ones. Each trunk is tested before its own crown, so it
    // shows through the crown's lower half.
    for (const auto& t : spots) {
        if (std::abs(u - t[0]) < 0.006 && v > t[1] && v < t[1] + t[2] * 2.2)
            return {90, 60, 30};
        const double inside = ellipse(u, v, t[0], t[1], t[2] * 0.75, t[2]);
        if (inside < 1 + 0.3 * (value_noise(u * 80, v * 80, 17) - 0.5))
            return mix({25, 85, 35}, {60, 130, 50}, value_noise(u * 120, v * 120, 19));
    }
    return behind;
}

Colour landscape(double u, double v) {
    const double top = ridge(u);
    Colour c;
    // There are three bands: sky above the ridge, a mountain band down to a gently wavy line near
    // 0.6, and ground below.
    if (v < top)
        c = sky(u, v);
    else if (v < 0.6 + 0.015 * std::sin(u * 11))
        c = mix({105, 115, 150}, {70, 85, 110}, (v - top) / 0.15 + value_noise(u * 50, v * 50, 23));
    else
        c = ground(u, v);
    // Layering order: trees over the house over the background.
    return trees(u, v, house(u, v, c));
}

// ---- illustration ------------------------------------------------------------------------------

constexpr Colour ink{15, 15, 20};

// Colour of one sample point of the illustration, and whether it is inside the card.
Colour illustration_point(double u, double v, bool& inside) {
    // The card: a rounded rectangle with transparent corners.
    const double corner = 0.08;
    // cu and cv are the distances past an inner rectangle. The 1.333 and 0.75 factors keep the
    // corners round on the 800x600 card.
    const double cu = std::max(std::abs(u - 0.5) - (0.5 - corner), 0.0);
    const double cv = std::max(std::abs(v - 0.5) - (0.5 - corner * 1.333), 0.0) * 0.75;
    inside = std::hypot(cu, cv) < corner;
    const double outline = 0.006;
    auto ring = [&](double d) { return std::abs(d) < outline; };
    // The sun with rays.
    const double sun = std::hypot((u - 0.18) * 1.333, v - 0.22) - 0.09;
    if (ring(sun))
        return ink;
    if (sun < 0)
        return {255, 205, 35};
    // The house.
    if (u > 0.45 && u < 0.8 && v > 0.45 && v < 0.8) {
        if (std::abs(u - 0.45) < outline || std::abs(u - 0.8) < outline ||
            std::abs(v - 0.8) < outline)
            return ink;
        if (u > 0.58 && u < 0.67 && v > 0.6) {
            if (std::abs(u - 0.58) < outline || std::abs(u - 0.67) < outline ||
                std::abs(v - 0.6) < outline)
                return ink;
            return {125, 70, 35};
        }
        if (u > 0.7 && u < 0.77 && v > 0.52 && v < 0.62)
            return std::abs(u - 0.735) < outline || std::abs(v - 0.57) < outline
                       ? ink
                       : Colour{250, 245, 210};
        return {240, 125, 60};
    }
    // Positive below the two roof slopes, which meet at (0.625, 0.2).
    const double roof = v - (0.2 + std::abs(u - 0.625) * 1.4);
    // The roof is only considered in the band above the walls' top, within u 0.41 to 0.84.
    if (v < 0.45 + outline && u > 0.41 && u < 0.84) {
        if (ring(roof) || (std::abs(v - 0.45) < outline && roof > 0))
            return ink;
        if (roof > 0)
            return {200, 40, 65};
    }
    // The tree.
    const double crown = std::hypot((u - 0.25) * 1.333, v - 0.55) - 0.13;
    if (ring(crown))
        return ink;
    if (crown < 0)
        return {40, 145, 60};
    if (u > 0.235 && u < 0.265 && v > 0.6 && v < 0.82)
        return std::abs(u - 0.235) < outline || std::abs(u - 0.265) < outline ? ink
                                                                              : Colour{135, 85, 40};
    if (std::abs(v - 0.78) < outline)
        return ink;
    // Everything left is grass below the line at 0.78 and sky above it.
    return v > 0.78 ? Colour{105, 190, 75} : Colour{90, 175, 230};
}

// Each pixel takes 3×3 samples. The colour is averaged only over samples inside the card, and
// alpha is the covered fraction; 6 of 9 gives alpha 170.
void illustration_row(int width, int height, int y, uint8_t* rgba) {
    constexpr int samples = 3;
    for (int x = 0; x < width; ++x) {
        Colour sum{0, 0, 0};
        int covered = 0;
        for (int sy = 0; sy < samples; ++sy) {
            for (int sx = 0; sx < samples; ++sx) {
                bool inside = false;
                const Colour c = illustration_point((x + (sx + 0.5) / samples) / width,
                                                    (y + (sy + 0.5) / samples) / height, inside);
                if (inside) {
                    sum = {sum.red + c.red, sum.green + c.green, sum.blue + c.blue};
                    ++covered;
                }
            }
        }
        // A pixel fully outside the card becomes transparent black.
        if (covered == 0)
            put(rgba, x, {0, 0, 0}, 0);
        else
            put(rgba, x, shade(sum, 1.0 / covered), covered / double(samples * samples));
    }
}

// ---- mostly white ------------------------------------------------------------------------------

Colour page_point(double u, double v) {
    // The note is tested before its offset shadow, so the shadow shows only as a strip to the
    // right and below.
    const Colour paper{253, 253, 250};
    // A yellow note with a grey shadow.
    if (u > 0.7 && u < 0.86 && v > 0.12 && v < 0.33)
        return {255, 236, 120};
    if (u > 0.71 && u < 0.87 && v > 0.13 && v < 0.345)
        return {205, 205, 200};
    // A red stamp: a ring.
    const double stamp = std::hypot((u - 0.25) * 1.333, v - 0.72);
    if (stamp > 0.085 && stamp < 0.1)
        return {210, 35, 45};
    // Lines of blue handwriting.
    for (int line = 0; line < 5; ++line) {
        const double base = 0.2 + line * 0.08;
        // The last line stops at u = 0.37, short of the others.
        if (u < 0.1 || u > 0.62 - (line == 4 ? 0.25 : 0))
            continue;
        // The product of two sines makes the line wobble like handwriting.
        const double pen = base + 0.012 * std::sin(u * 160 + line) * std::sin(u * 23);
        if (std::abs(v - pen) < 0.0035)
            return {30, 60, 170};
    }
    return paper;
}

// ---- mostly black ------------------------------------------------------------------------------

Colour night_point(int x, int y, int width, int height) {
    const double u = (x + 0.5) / width, v = (y + 0.5) / height;
    // The factor 16/9 keeps the moon round on the 1280x720 image.
    const double moon = std::hypot((u - 0.78) * 16 / 9, v - 0.25);
    if (moon < 0.09) {
        const double crater = value_noise(u * 60, v * 60, 29);
        // Crater colour switches sharply at a noise value of 0.7 instead of blending.
        return mix({235, 232, 205}, {165, 160, 150}, crater > 0.7 ? 1.0 : 0.0);
    }
    // The skyline: dark blocks with a few lit windows.
    const int block = static_cast<int>(u * 14);
    const double roof = 0.78 + 0.12 * random_at(static_cast<uint32_t>(block), 1, 31);
    if (v > roof) {
        // Windows lie on a 160x90 grid and about 12% are lit. The pixel tests keep only pixels
        // more than 3 from the next grid cell, which leaves dark gaps between windows; on the
        // 8-pixel cells of 1280 width, 4 columns stay lit.
        const int wx = static_cast<int>(u * 160), wy = static_cast<int>(v * 90);
        if (random_at(static_cast<uint32_t>(wx), static_cast<uint32_t>(wy), 37) > 0.88 &&
            (x * 160 / width + 1) * width / 160 - x > 3 &&
            (y * 90 / height + 1) * height / 90 - y > 3)
            return {255, 200, 80};
        return {10, 10, 18};
    }
    // About 0.25% of sky pixels become stars, each tinted by its column.
    if (random_at(static_cast<uint32_t>(x), static_cast<uint32_t>(y), 41) > 0.9975)
        return mix({200, 210, 255}, {255, 240, 180}, random_at(static_cast<uint32_t>(x), 0, 43));
    return {2, 3, 8};
}

// ---- tiny --------------------------------------------------------------------------------------

constexpr const char* heart[9] = {
    "BBBBBBBBBBBB", "BBRRBBBBRRBB", "BRWRRBBRRRRB", "BRRRRRRRRRRB", "BRRRRRRRRRRB",
    "BBRRRRRRRRBB", "BBBRRRRRRBBB", "BBBBRRRRBBBB", "BBBBBRRBBBBB",
};

// Any character other than R or W, including B, gives the sky-blue background.
Colour heart_colour(char c) {
    if (c == 'R')
        return {220, 30, 60};
    if (c == 'W')
        return {255, 220, 230};
    return {120, 180, 230};
}

} // namespace

// ---- samples -----------------------------------------------------------------------------------

SampleSize sample_size(SampleKind kind) {
    switch (kind) {
    case SampleKind::photo:
        return {"photo", 1600, 1200};
    case SampleKind::illustration:
        return {"illustration", 800, 600};
    case SampleKind::mostly_white:
        return {"mostly-white", 1024, 768};
    case SampleKind::mostly_black:
        return {"mostly-black", 1280, 720};
    case SampleKind::tiny:
        return {"tiny", 12, 9};
    case SampleKind::huge:
        // huge breaks out to the return below, so the function returns a size for every value,
        // including out-of-range ones.
        break;
    }
    return {"huge", 6000, 4000};
}

// The grain is a single offset of up to ±12 added to all three channels, so it lightens or darkens
// each pixel without tinting it.
void landscape_row(int width, int height, int y, uint8_t* rgba) {
    const double v = (y + 0.5) / height;
    for (int x = 0; x < width; ++x) {
        const double u = (x + 0.5) / width;
        const double grain =
            (random_at(static_cast<uint32_t>(x), static_cast<uint32_t>(y), 47) - 0.5) * 24;
        const Colour c = landscape(u, v);
        put(rgba, x, {c.red + grain, c.green + grain, c.blue + grain});
    }
}

// The heart table is indexed [y][x]; its 9 rows of 12 characters match the tiny sample's 12x9
// size.
void sample_row(SampleKind kind, int y, uint8_t* rgba) {
    const SampleSize size = sample_size(kind);
    switch (kind) {
    case SampleKind::photo:
    // Both sizes draw the same landscape, because it is a function of the normalised u and v.
    case SampleKind::huge:
        landscape_row(size.width, size.height, y, rgba);
        return;
    case SampleKind::illustration:
        illustration_row(size.width, size.height, y, rgba);
        return;
    case SampleKind::mostly_white:
        for (int x = 0; x < size.width; ++x)
            put(rgba, x, page_point((x + 0.5) / size.width, (y + 0.5) / size.height));
        return;
    case SampleKind::mostly_black:
        for (int x = 0; x < size.width; ++x)
            put(rgba, x, night_point(x, y, size.width, size.height));
        return;
    case SampleKind::tiny:
        for (int x = 0; x < size.width; ++x)
            put(rgba, x, heart_colour(heart[y][x]));
        return;
    }
}

// A single row buffer is refilled and passed to the fitter in row order, so only one source row is
// held at a time.
FittedImage fit_sample(SampleKind kind) {
    const SampleSize size = sample_size(kind);
    ImageFitter fitter(size.width, size.height);
    std::vector<uint8_t> row(static_cast<size_t>(size.width) * 4);
    for (int y = 0; y < size.height; ++y) {
        sample_row(kind, y, row.data());
        fitter.add_row(y, row.data());
    }
    return fitter.fitted();
}
