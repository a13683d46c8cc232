// Plane geometry for drawing the plant: points, directions and smooth paths through control points.
#pragma once

#include <vector>

constexpr double pi = 3.14159265358979323846;

inline double radians_from_degrees(double degrees) {
    return degrees * pi / 180.0;
}
inline double degrees_from_radians(double radians) {
    return radians * 180.0 / pi;
}

struct Vec2 {
    double x = 0;
    double y = 0;
};

inline Vec2 operator+(Vec2 a, Vec2 b) {
    return {a.x + b.x, a.y + b.y};
}
inline Vec2 operator-(Vec2 a, Vec2 b) {
    return {a.x - b.x, a.y - b.y};
}
inline Vec2 operator*(Vec2 a, double s) {
    return {a.x * s, a.y * s};
}
inline double dot(Vec2 a, Vec2 b) {
    return a.x * b.x + a.y * b.y;
}

double length(Vec2 v);
// The unit vector of v; (1, 0) for the zero vector.
Vec2 normalised(Vec2 v);
// v turned by a quarter turn clockwise on the screen (y grows downwards).
inline Vec2 perpendicular(Vec2 v) {
    return {-v.y, v.x};
}
// The unit vector at `degrees`, 0 pointing right and 90 pointing down.
Vec2 direction_at(double degrees);

// Points along the Catmull-Rom curve through `controls`, at most `spacing` apart, from the first
// control point to the last.
std::vector<Vec2> smooth_path(const std::vector<Vec2>& controls, double spacing);

// The point at `fraction` (0 to 1) of the path's length, and the unit tangent there.
struct PathPosition {
    Vec2 point;
    Vec2 tangent;
};
PathPosition position_along(const std::vector<Vec2>& path, double fraction);
