// The page's animation: stepping without drawing, the canvas's pixel order, the scaled image and
// the image that the browser enlarges, starting over and a chosen picture.
#include "web/page_animation.h"

#include "core/frame.h"
#include "core/owned_picture.h"
#include "core/world_geometry.h"
#include "core/world_setup.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

struct OwnAnimation {
    PageAnimation animation;
};

std::vector<uint8_t> image_bytes(const CanvasImage& image) {
    return {image.pixels, image.pixels + size_t{image.width} * image.height * 4};
}

// Frames of the core's own renderer (clear, then step) at 32 bits in the usual layout, turned
// into canvas order here byte by byte: red and green and blue swapped back, alpha 255.
class CoreFrames {
  public:
    explicit CoreFrames(const Picture& picture = embedded_picture())
        : pixels_(size_t{world_width} * world_height * 4) {
        setup_world(*world_, *pools_, picture);
        derive_pixel_format(format_, 32, 0xFF0000, 0x00FF00, 0x0000FF);
    }

    std::vector<uint8_t> next() {
        render_frame_into(*world_, {pixels_.data(), world_width * 4, world_width, world_height},
                          format_);
        std::vector<uint8_t> canvas(pixels_.size());
        for (size_t i = 0; i < pixels_.size(); i += 4) {
            canvas[i] = pixels_[i + 2];
            canvas[i + 1] = pixels_[i + 1];
            canvas[i + 2] = pixels_[i];
            canvas[i + 3] = 255;
        }
        return canvas;
    }

  private:
    std::unique_ptr<ParticleWorld> world_ = std::make_unique<ParticleWorld>();
    std::unique_ptr<ParticlePools> pools_ = std::make_unique<ParticlePools>();
    PixelFormatInfo format_;
    std::vector<uint8_t> pixels_;
};

TEST(PageAnimation, EveryShownFrameIsTheCoreFrameInCanvasOrder) {
    // Frames shown one after another and after steps not shown: pixels lit in an earlier frame
    // must go black again.
    OwnAnimation page;
    CoreFrames core;
    std::vector<uint8_t> expected;
    int core_frame = 0;
    for (const int count : {1, 1, 1, 5, 1, 40, 1, 250}) {
        page.animation.advance(count);
        for (int i = 0; i < count; ++i, ++core_frame)
            expected = core.next();
        ASSERT_EQ(page.animation.frame_number(), core_frame);
        ASSERT_TRUE(image_bytes(page.animation.image()) == expected) << "frame " << core_frame;
    }
}

TEST(PageAnimation, StepsBetweenShownFramesChangeNothingButThePicture) {
    OwnAnimation batched;
    OwnAnimation one_by_one;
    batched.animation.advance(7);
    batched.animation.advance(1);
    for (int i = 0; i < 8; ++i)
        one_by_one.animation.advance(1);
    EXPECT_EQ(batched.animation.frame_number(), 8);
    EXPECT_EQ(image_bytes(batched.animation.image()), image_bytes(one_by_one.animation.image()));
    EXPECT_EQ(0, std::memcmp(batched.animation.world().occupancy,
                             one_by_one.animation.world().occupancy, sizeof(OccupancyGrid)));
}

TEST(PageAnimation, FrameZeroIsOpaqueBlack) {
    OwnAnimation page;
    const CanvasImage image = page.animation.image();
    ASSERT_EQ(image.width, 640u);
    ASSERT_EQ(image.height, 480u);
    const std::vector<uint8_t> bytes = image_bytes(image);
    for (size_t i = 0; i < bytes.size(); ++i)
        ASSERT_EQ(bytes[i], i % 4 == 3 ? 255 : 0) << "byte " << i;
}

TEST(PageAnimation, FitsTheImageToTheArea) {
    constexpr Enlargement itself = Enlargement::in_image;
    constexpr Enlargement viewer = Enlargement::by_viewer;
    struct Case {
        int requested;
        int area_width;
        int area_height;
        Enlargement enlargement;
        uint32_t width;
        uint32_t height;
        FrameScale scale;
        int x; // where the image goes
        int y;
        int viewer_multiple;
    };
    const Case cases[] = {
        {auto_frame_scale, 640, 480, itself, 640, 480, {1, 1}, 0, 0, 1},
        {auto_frame_scale, 1400, 1000, itself, 1280, 960, {2, 1}, 60, 20, 1},
        {auto_frame_scale, 3840, 2160, itself, 2560, 1920, {4, 1}, 640, 120, 1},
        {auto_frame_scale, 500, 400, itself, 320, 240, {1, 2}, 90, 80, 1},
        {3, 800, 600, itself, 800, 600, {3, 1}, 0, 0, 1}, // only the middle that shows
        {8, 801, 601, itself, 801, 601, {8, 1}, 0, 0, 1},
        {1, 3840, 2160, itself, 640, 480, {1, 1}, 1600, 840, 1},
        // The browser enlarges: the frame pixels under the part that shows, the first square
        // cut at the area's edge (the middle of 5120x3840 starts at 2159 = 269 * 8 + 7, 1619 =
        // 202 * 8 + 3).
        {auto_frame_scale, 3840, 2160, viewer, 640, 480, {4, 1}, 640, 120, 4},
        {8, 801, 601, viewer, 101, 76, {8, 1}, -7, -3, 8},
        {auto_frame_scale, 500, 400, viewer, 320, 240, {1, 2}, 90, 80, 1}, // reduced in the image
    };
    OwnAnimation page;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.requested << " in " << c.area_width << "x" << c.area_height
                     << (c.enlargement == viewer ? ", by the viewer" : ""));
        page.animation.fit(c.requested, c.area_width, c.area_height, c.enlargement);
        const CanvasImage image = page.animation.image();
        EXPECT_EQ(image.width, c.width);
        EXPECT_EQ(image.height, c.height);
        EXPECT_EQ(image.layout.scale, c.scale);
        EXPECT_EQ(image.x, c.x);
        EXPECT_EQ(image.y, c.y);
        EXPECT_EQ(image.viewer_multiple, c.viewer_multiple);
    }
}

// Enlarged by the browser, the image is the frame's own pixels under the part that shows, in
// canvas order, before and after a step.
TEST(PageAnimation, ImageForTheBrowserToEnlargeIsTheFramePixelsThatShow) {
    OwnAnimation page;
    CoreFrames core;
    page.animation.advance(300);
    std::vector<uint8_t> expected;
    for (int i = 0; i < 300; ++i)
        expected = core.next();
    page.animation.fit(8, 801, 601, Enlargement::by_viewer);
    for (const bool after_a_step : {false, true}) {
        SCOPED_TRACE(after_a_step);
        if (after_a_step) {
            page.animation.advance(1);
            expected = core.next();
        }
        const CanvasImage image = page.animation.image();
        ASSERT_EQ(image.width, 101u);
        ASSERT_EQ(image.height, 76u);
        for (uint32_t y = 0; y < image.height; ++y)
            for (uint32_t x = 0; x < image.width; ++x)
                ASSERT_EQ(
                    0,
                    std::memcmp(image.pixels + (size_t{y} * image.width + x) * 4,
                                expected.data() + (size_t{202 + y} * world_width + 269 + x) * 4, 4))
                    << x << "," << y;
    }
}

TEST(PageAnimation, EnlargedImageIsTheFrameInSquares) {
    OwnAnimation page;
    page.animation.advance(300);
    const std::vector<uint8_t> frame = image_bytes(page.animation.image());
    // Fitting redraws the current frame; the next steps draw at the new scale.
    page.animation.fit(3, 1920, 1440, Enlargement::in_image);
    for (const bool after_a_step : {false, true}) {
        SCOPED_TRACE(after_a_step);
        std::vector<uint8_t> expected = frame;
        if (after_a_step) {
            OwnAnimation unscaled;
            unscaled.animation.advance(301);
            expected = image_bytes(unscaled.animation.image());
            page.animation.advance(1);
        }
        const CanvasImage image = page.animation.image();
        ASSERT_EQ(image.width, 1920u);
        int lit = 0;
        for (uint32_t y = 0; y < image.height; ++y) {
            for (uint32_t x = 0; x < image.width; ++x) {
                const uint8_t* shown = image.pixels + (size_t{y} * image.width + x) * 4;
                const uint8_t* source = expected.data() + (size_t{y / 3} * world_width + x / 3) * 4;
                ASSERT_EQ(0, std::memcmp(shown, source, 4)) << x << "," << y;
                lit += shown[0] | shown[1] | shown[2] ? 1 : 0;
            }
        }
        EXPECT_GT(lit, 9 * 1000); // particles were drawn, not a black frame
    }
}

} // namespace

// A picture unlike the plant: a white box (walls) around the upper left, with a block of one
// palette colour inside it and a stripe of another below the centre.
OwnedPicture boxed_picture() {
    std::vector<RgbColour> image(size_t{world_width} * world_height, RgbColour{0, 0, 0});
    auto paint = [&](int x, int y, RgbColour colour) {
        image[size_t{static_cast<unsigned>(y)} * world_width + x] = colour;
    };
    for (int i = 40; i <= 200; ++i) {
        paint(i, 40, {255, 255, 255});
        paint(i, 200, {255, 255, 255});
        paint(40, i, {255, 255, 255});
        paint(200, i, {255, 255, 255});
    }
    for (int y = 80; y < 160; ++y)
        for (int x = 80; x < 160; ++x)
            paint(x, y, marker_palette[5]);
    for (int y = 300; y < 310; ++y)
        for (int x = 100; x < 540; ++x)
            paint(x, y, marker_palette[30]);
    return OwnedPicture(collect_colour_records(image));
}

void expect_frames_from_the_start(PageAnimation& animation, const Picture& picture) {
    CoreFrames core(picture);
    std::vector<uint8_t> expected;
    for (const int count : {1, 9, 290}) {
        animation.advance(count);
        for (int i = 0; i < count; ++i)
            expected = core.next();
        ASSERT_TRUE(image_bytes(animation.image()) == expected)
            << "frame " << animation.frame_number();
    }
}

bool is_black(const CanvasImage& image) {
    const std::vector<uint8_t> bytes = image_bytes(image);
    for (size_t i = 0; i < bytes.size(); ++i)
        if (bytes[i] != (i % 4 == 3 ? 255 : 0))
            return false;
    return true;
}

TEST(PageAnimation, StartingOverShowsFrameZeroThenTheSameFramesAgain) {
    OwnAnimation page;
    page.animation.advance(120);
    page.animation.start_over();
    EXPECT_EQ(page.animation.frame_number(), 0);
    EXPECT_TRUE(is_black(page.animation.image()));
    expect_frames_from_the_start(page.animation, embedded_picture());
}

// A chosen picture shapes the frames from frame 0, in the fit the page had, and stays for the
// next start.
TEST(PageAnimation, ChosenPictureShapesTheFramesFromFrameZero) {
    const OwnedPicture expected_picture = boxed_picture();
    OwnAnimation page;
    page.animation.advance(75);
    page.animation.fit(2, 1400, 1000, Enlargement::by_viewer);
    page.animation.show_picture(boxed_picture());
    EXPECT_EQ(page.animation.frame_number(), 0);
    EXPECT_TRUE(is_black(page.animation.image()));
    EXPECT_EQ(page.animation.image().layout.scale, (FrameScale{2, 1}));
    page.animation.fit(1, 640, 480, Enlargement::in_image);
    expect_frames_from_the_start(page.animation, expected_picture.view());
    page.animation.start_over();
    expect_frames_from_the_start(page.animation, expected_picture.view());
    OwnAnimation plant;
    plant.animation.advance(300);
    EXPECT_NE(image_bytes(plant.animation.image()), image_bytes(page.animation.image()));
    page.animation.show_embedded_picture();
    EXPECT_TRUE(is_black(page.animation.image()));
    expect_frames_from_the_start(page.animation, embedded_picture());
}
