// The full-screen frame's multiple from the Scale setting and the primary monitor's size.
#include "windows/scale_setting.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

constexpr ScaleSetting absent = {false, 0};
constexpr ScaleSetting setting(uint32_t value) {
    return {true, value};
}

TEST(SaverFrameMultiple, FromTheSettingAndThePrimaryMonitor) {
    const struct {
        ScaleSetting setting;
        int width, height;
        int multiple;
    } cases[] = {
        // Off unless asked for, whatever the screen.
        {absent, 1920, 1080, 1},
        {absent, 3840, 2160, 1},
        {setting(1), 3840, 2160, 1},
        // 0: the largest multiple that fits; the height decides on wide screens, the width on
        // tall ones.
        {setting(0), 1920, 1080, 2},
        {setting(0), 3840, 2160, 4},
        {setting(0), 1024, 768, 1},
        {setting(0), 1280, 960, 2},
        {setting(0), 1279, 960, 1},
        {setting(0), 1280, 959, 1},
        {setting(0), 1920, 1440, 3},
        {setting(0), 1440, 2560, 2},
        {setting(0), 7680, 4320, 8}, // 9 would fit; 8 is the largest there is
        {setting(0), 5120, 3840, 8},
        // Smaller than the frame: its own size, never a reduction.
        {setting(0), 600, 400, 1},
        {setting(0), 0, 0, 1},
        // 2..8: that multiple, or the largest that fits.
        {setting(2), 3840, 2160, 2},
        {setting(3), 3840, 2160, 3},
        {setting(8), 3840, 2160, 4},
        {setting(3), 1920, 1080, 2},
        {setting(2), 1024, 768, 1},
        {setting(2), 600, 400, 1},
        {setting(8), 5120, 3840, 8},
        // Anything above 8 counts as no setting.
        {setting(9), 3840, 2160, 1},
        {setting(0xFFFFFFFF), 3840, 2160, 1},
        {setting(0x80000000), 3840, 2160, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(saver_frame_multiple(c.setting, c.width, c.height), c.multiple)
            << "setting " << (c.setting.present ? std::to_string(c.setting.value) : "absent")
            << " on " << c.width << "x" << c.height;
}

} // namespace
