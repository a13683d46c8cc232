// The full-screen frame's enlargement; see scale_setting.h.
#include "windows/scale_setting.h"

#include <algorithm>

#include "core/frame_scaling.h"

int saver_frame_multiple(const ScaleSetting& setting, int monitor_width, int monitor_height) {
    if (!setting.present || setting.value > static_cast<uint32_t>(largest_frame_scale))
        return 1;
    // A monitor smaller than the frame gets a reduction from the shared rule; the saver keeps
    // such a frame at its own size and shows its middle, as it always has.
    const FrameScale fitting = choose_frame_scale(auto_frame_scale, monitor_width, monitor_height);
    const int largest_fitting = fitting.divisor == 1 ? fitting.multiple : 1;
    if (setting.value == static_cast<uint32_t>(auto_frame_scale))
        return largest_fitting;
    return std::min(static_cast<int>(setting.value), largest_fitting);
}
