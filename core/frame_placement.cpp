// Centring of the frame in an area; see frame_placement.h.
#include "core/frame_placement.h"

#include "core/world_geometry.h"

#include <algorithm>
#include <cstdint>

namespace {

// Where a frame side of `frame_size` starts in an area side of `area_size`: negative when the
// frame is the larger.
int centred_start(int area_size, int frame_size) {
    // Division truncates toward zero: an area of 641 and a frame of 640 give 0, so the odd pixel
    // lies right; an area of 639 gives -1 / 2 = 0, so the frame starts at 0 and its last column is
    // cut.
    const int64_t spare = int64_t{area_size} - int64_t{frame_size};
    return static_cast<int>(spare / 2);
}

} // namespace

FrameLayout lay_out_frame(const FrameScale& scale, int area_width, int area_height) {
    FrameLayout layout;
    layout.scale = scale;
    // An empty area keeps the scale but leaves shown at zero size and both source offsets at 0.
    if (area_width <= 0 || area_height <= 0)
        return layout;
    const int frame_width = scaled_length(world_width, scale);
    const int frame_height = scaled_length(world_height, scale);
    const int left = centred_start(area_width, frame_width);
    const int top = centred_start(area_height, frame_height);
    // Clipping to the area: an area 600 wide and a frame 640 wide give left -20, shown from 0 to
    // min(620, 600) = 600, and source_x 20.
    const int shown_left = std::max(left, 0);
    const int shown_top = std::max(top, 0);
    const int shown_right = std::min(left + frame_width, area_width);
    const int shown_bottom = std::min(top + frame_height, area_height);
    layout.source_x = shown_left - left;
    layout.source_y = shown_top - top;
    layout.shown = {shown_left, shown_top, shown_right - shown_left, shown_bottom - shown_top};
    return layout;
}

FrameLayout lay_out_frame(int requested_scale, int area_width, int area_height) {
    // The scale is chosen from this area's own size before centring, so each area of a window may
    // get a different scale.
    return lay_out_frame(choose_frame_scale(requested_scale, area_width, area_height), area_width,
                         area_height);
}

std::vector<PlacementRect> frame_areas(const PlacementRect& window,
                                       const std::vector<PlacementRect>& monitors) {
    std::vector<PlacementRect> areas;
    for (const PlacementRect& monitor : monitors) {
        const int left = std::max(window.x, monitor.x);
        const int top = std::max(window.y, monitor.y);
        const int right = std::min(window.x + window.width, monitor.x + monitor.width);
        const int bottom = std::min(window.y + window.height, monitor.y + monitor.height);
        // A monitor that does not overlap the window gives no part.
        if (right <= left || bottom <= top)
            continue;
        // Subtracting the window's origin turns the screen-coordinate overlap into window
        // coordinates.
        const PlacementRect area = {left - window.x, top - window.y, right - left, bottom - top};
        // An equal rectangle already in the list (mirrored outputs) is not added again; the first
        // one keeps its place.
        if (std::find(areas.begin(), areas.end(), area) == areas.end())
            areas.push_back(area);
    }
    // With no overlap or a single one, the whole window becomes the one area, including any of it
    // that lies off that monitor.
    if (areas.size() < 2)
        areas.assign(1, {0, 0, window.width, window.height});
    return areas;
}
