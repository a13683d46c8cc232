// Centring of the frame in the window; see frame_placement.h.
#include "core/frame_placement.h"

#include "core/world_geometry.h"

#include <algorithm>

namespace {

int32_t centred_start(uint32_t client_size, uint32_t frame_size) {
    const int64_t spare = static_cast<int64_t>(client_size) - static_cast<int64_t>(frame_size);
    return static_cast<int32_t>(spare / 2);
}

} // namespace

FrameEdges centred_frame_rect(uint32_t client_width, uint32_t client_height, uint32_t frame_width,
                              uint32_t frame_height) {
    const int32_t left = centred_start(client_width, frame_width);
    const int32_t top = centred_start(client_height, frame_height);
    return {left, top, left + static_cast<int32_t>(frame_width),
            top + static_cast<int32_t>(frame_height)};
}

FramePlacement place_frame(int window_width, int window_height) {
    return place_frame(window_width, window_height, world_width, world_height);
}

FramePlacement place_frame(int window_width, int window_height, int frame_width, int frame_height) {
    FramePlacement placement;
    if (window_width <= 0 || window_height <= 0 || frame_width <= 0 || frame_height <= 0)
        return placement;

    const FrameEdges frame = centred_frame_rect(
        static_cast<uint32_t>(window_width), static_cast<uint32_t>(window_height),
        static_cast<uint32_t>(frame_width), static_cast<uint32_t>(frame_height));
    const int left = std::max(frame.left, 0);
    const int top = std::max(frame.top, 0);
    const int right = std::min(frame.right, window_width);
    const int below = std::min(frame.bottom, window_height);
    placement.source_x = left - frame.left;
    placement.source_y = top - frame.top;
    placement.shown = {left, top, right - left, below - top};
    return placement;
}

std::vector<PlacementRect> frame_areas(const PlacementRect& window,
                                       const std::vector<PlacementRect>& monitors) {
    std::vector<PlacementRect> areas;
    for (const PlacementRect& monitor : monitors) {
        const int left = std::max(window.x, monitor.x);
        const int top = std::max(window.y, monitor.y);
        const int right = std::min(window.x + window.width, monitor.x + monitor.width);
        const int bottom = std::min(window.y + window.height, monitor.y + monitor.height);
        if (right <= left || bottom <= top)
            continue;
        const PlacementRect area = {left - window.x, top - window.y, right - left, bottom - top};
        const bool seen = std::any_of(areas.begin(), areas.end(), [&](const PlacementRect& a) {
            return a.x == area.x && a.y == area.y && a.width == area.width &&
                   a.height == area.height;
        });
        if (!seen)
            areas.push_back(area);
    }
    if (areas.size() < 2)
        areas.assign(1, {0, 0, window.width, window.height});
    return areas;
}
