// Plane geometry for drawing the plant.
#include "tools/picture_generator/geometry.h"

#include <cmath>

namespace {

// At t 0 the blend gives p1 and at t 1 it gives p2, so consecutive segments meet exactly; p0 and
// p3 only shape the tangents.
Vec2 catmull_rom(Vec2 p0, Vec2 p1, Vec2 p2, Vec2 p3, double t) {
    const double t2 = t * t;
    const double t3 = t2 * t;
    auto blend = [&](double a, double b, double c, double d) {
        return 0.5 * ((2 * b) + (-a + c) * t + (2 * a - 5 * b + 4 * c - d) * t2 +
                      (-a + 3 * b - 3 * c + d) * t3);
    };
    return {blend(p0.x, p1.x, p2.x, p3.x), blend(p0.y, p1.y, p2.y, p3.y)};
}

} // namespace

double length(Vec2 v) {
    return std::sqrt(v.x * v.x + v.y * v.y);
}

Vec2 normalised(Vec2 v) {
    const double l = length(v);
    if (l == 0)
        return {1, 0};
    return {v.x / l, v.y / l};
}

Vec2 direction_at(double degrees) {
    const double radians = radians_from_degrees(degrees);
    return {std::cos(radians), std::sin(radians)};
}

std::vector<Vec2> smooth_path(const std::vector<Vec2>& controls, double spacing) {
    std::vector<Vec2> path;
    if (controls.empty())
        return path;
    // Each segment then adds its points from s 1 up to its end, so joins are not doubled; a single
    // control point yields a one-point path.
    path.push_back(controls.front());
    const size_t n = controls.size();
    for (size_t i = 0; i + 1 < n; ++i) {
        // The ends reuse the first or last control point as their missing neighbour.
        const Vec2 p0 = controls[i == 0 ? 0 : i - 1];
        const Vec2 p1 = controls[i];
        const Vec2 p2 = controls[i + 1];
        const Vec2 p3 = controls[i + 2 < n ? i + 2 : n - 1];
        // Twice as many steps as chord length over spacing, plus one: a chord of 10 with spacing
        // 0.5 gets 41 steps.
        const int steps = static_cast<int>(std::ceil(length(p2 - p1) * 2 / spacing)) + 1;
        for (int s = 1; s <= steps; ++s)
            path.push_back(catmull_rom(p0, p1, p2, p3, static_cast<double>(s) / steps));
    }
    return path;
}

PathPosition position_along(const std::vector<Vec2>& path, double fraction) {
    if (path.size() < 2)
        return {path.empty() ? Vec2{} : path.front(), {1, 0}};
    double total = 0;
    for (size_t i = 1; i < path.size(); ++i)
        total += length(path[i] - path[i - 1]);
    double wanted = total * fraction;
    for (size_t i = 1; i < path.size(); ++i) {
        const double segment = length(path[i] - path[i - 1]);
        // The last segment also takes any leftover length, so a fraction above 1 returns the final
        // point; a zero-length segment uses t 0 to avoid dividing by zero.
        if (wanted <= segment || i + 1 == path.size()) {
            const double t = segment == 0 ? 0 : std::fmin(wanted / segment, 1.0);
            return {path[i - 1] + (path[i] - path[i - 1]) * t, normalised(path[i] - path[i - 1])};
        }
        wanted -= segment;
    }
    return {path.back(), normalised(path.back() - path[path.size() - 2])};
}
