// The radial flow map: eight sectors around the centre, 56 degrees for the straight directions
// and 34 for the diagonal ones.
#include "core/flow_map.h"

#include <cmath>

namespace {

// Sector boundaries as slopes dy/dx, computed once from the angles 62 and 28 degrees.
struct SlopeBoundaries {
    double t1, t2, t3, t4;
};

SlopeBoundaries slope_boundaries() {
    return {std::tan(-1.082104135), std::tan(-0.48869219), std::tan(0.48869219),
            std::tan(1.082104135)};
}

Direction direction_for(int x, int y, const SlopeBoundaries& b) {
    if (x == centre_x)
        return y < centre_y ? 4 : 0;
    double slope = static_cast<double>(y - centre_y) / static_cast<double>(x - centre_x);
    if (x < centre_x) {
        if (slope < b.t1)
            return 0;
        if (slope < b.t2)
            return 1;
        if (slope < b.t3)
            return 2;
        if (slope < b.t4)
            return 3;
        return 4;
    }
    if (slope < b.t1)
        return 4;
    if (slope < b.t2)
        return 5;
    if (slope < b.t3)
        return 6;
    if (slope < b.t4)
        return 7;
    return 0;
}

} // namespace

Direction radial_direction(int x, int y) {
    return direction_for(x, y, slope_boundaries());
}

void build_flow_map(ParticleWorld& world) {
    const SlopeBoundaries boundaries = slope_boundaries();
    for (int x = 0; x < world_width; ++x) {
        for (int y = 0; y < world_height; ++y) {
            int16_t cx = wrap_x(static_cast<int16_t>(x));
            int16_t cy = wrap_y(static_cast<int16_t>(y));
            world.flow[cell_index(cx, cy)] = direction_for(x, y, boundaries);
        }
    }
}
