// The frame as shown in an area: the image a ShownFrame writes, whole and square by square, at
// every pixel width, scale and cut, against the frame it shows.
#include "core/shown_frame.h"

#include "core/world_setup.h"
#include "tests/core/test_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// An image with a pitch wider than its pixels; padding bytes hold a guard value that no update
// may touch.
struct Image {
    static constexpr uint8_t guard = 0xA5;
    uint32_t width, height, bytes_per_pixel;
    int32_t pitch;
    std::vector<uint8_t> bytes;

    Image(int w, int h, uint32_t bpp, uint8_t fill = 0x5A)
        : width(static_cast<uint32_t>(w)), height(static_cast<uint32_t>(h)), bytes_per_pixel(bpp),
          pitch(static_cast<int32_t>(width * bpp + 3)), bytes(static_cast<size_t>(pitch) * height) {
        for (uint32_t y = 0; y < height; ++y)
            for (int32_t i = 0; i < pitch; ++i)
                bytes[y * pitch + i] = static_cast<uint32_t>(i) < width * bpp ? fill : guard;
    }
    FrameTarget target() { return {bytes.data(), pitch, width, height}; }
    void scribble(uint8_t value) {
        for (uint32_t y = 0; y < height; ++y)
            std::fill_n(bytes.begin() + y * pitch, width * bytes_per_pixel, value);
    }
    uint32_t pixel(uint32_t x, uint32_t y) const {
        return load_pixel(bytes.data() + y * pitch + x * bytes_per_pixel, bytes_per_pixel);
    }
    bool padding_intact() const {
        for (uint32_t y = 0; y < height; ++y)
            for (size_t i = width * bytes_per_pixel; i < static_cast<size_t>(pitch); ++i)
                if (bytes[y * pitch + i] != guard)
                    return false;
        return true;
    }
};

PixelFormatInfo format_of(uint32_t bits, uint32_t red, uint32_t green, uint32_t blue) {
    PixelFormatInfo format;
    derive_pixel_format(format, bits, red, green, blue);
    return format;
}

const struct Depth {
    const char* name;
    PixelFormatInfo format;
} depths[] = {{"8 bits", format_of(8, 0, 0, 0)},
              {"16 bits", format_of(16, 0xF800, 0x07E0, 0x001F)},
              {"24 bits", format_of(24, 0xFF0000, 0xFF00, 0xFF)},
              {"32 bits", format_of(32, 0xFF0000, 0xFF00, 0xFF)}};

// The world of the program, stepped into a SteppedFrame.
struct Animation {
    TestWorld t;
    SteppedFrame frame;

    explicit Animation(const PixelFormatInfo& format) : frame(format) {
        setup_world(*t.world, *t.pools, embedded_picture());
    }
    void draw(int drawings) {
        for (int i = 0; i < drawings; ++i)
            frame.draw(*t.world);
    }
};

// What image pixel (x, y) must be: the frame pixel under it, with `set_bits`.
uint32_t expected_pixel(const SteppedFrame& frame, const FrameLayout& layout, uint32_t x,
                        uint32_t y, uint32_t set_bits) {
    const uint32_t k = static_cast<uint32_t>(layout.scale.multiple);
    const uint32_t bpp = frame.format().bytes_per_pixel;
    const FrameTarget& f = frame.target();
    const uint32_t fx = (static_cast<uint32_t>(layout.source_x) + x) / k;
    const uint32_t fy = (static_cast<uint32_t>(layout.source_y) + y) / k;
    return load_pixel(f.pixels + fy * f.pitch + fx * bpp, bpp) | set_bits;
}

// Empty when the image shows the frame as the layout says; else the first wrong pixel.
std::string compare(const Image& image, const SteppedFrame& frame, const FrameLayout& layout,
                    uint32_t set_bits = 0) {
    for (uint32_t y = 0; y < image.height; ++y)
        for (uint32_t x = 0; x < image.width; ++x) {
            const uint32_t want = expected_pixel(frame, layout, x, y, set_bits);
            if (image.pixel(x, y) != want)
                return "pixel " + std::to_string(x) + "," + std::to_string(y) + " is " +
                       std::to_string(image.pixel(x, y)) + ", not " + std::to_string(want);
        }
    if (!image.padding_intact())
        return "row padding written";
    return "";
}

// Areas that show the scaled frame whole, and cut to a middle whose edges fall inside squares.
const struct Fit {
    const char* what;
    int requested, width, height;
} fits[] = {
    {"1x, whole", 1, 700, 500},           {"1x, cut", 1, 301, 203},
    {"2x, whole", 2, 1300, 970},          {"2x, cut off-square", 2, 1001, 777},
    {"3x, cut off-square", 3, 1001, 777}, {"8x in 800x600", 8, 800, 600},
};

TEST(ShownFrame, EveryUpdateShowsTheFrameWholeOrSquareBySquare) {
    for (const Depth& depth : depths) {
        for (const Fit& fit : fits) {
            SCOPED_TRACE(testing::Message() << depth.name << ", " << fit.what);
            Animation animation(depth.format);
            ShownFrame shown;
            shown.fit(fit.requested, fit.width, fit.height);
            Image image(shown.image_width(), shown.image_height(), depth.format.bytes_per_pixel);
            // The first drawings move thousands of particles; later ones, the steady stream.
            for (int drawing = 1; drawing <= 12; ++drawing) {
                animation.draw(drawing == 6 ? 100 : 1);
                shown.update(animation.frame, image.target());
                const std::string wrong = compare(image, animation.frame, shown.layout());
                ASSERT_EQ(wrong, "") << "after drawing " << animation.frame.drawings();
            }
        }
    }
}

TEST(ShownFrame, SetBitsGoIntoEveryPixelWritten) {
    const PixelFormatInfo canvas = format_of(32, 0x0000FF, 0x00FF00, 0xFF0000);
    for (const Fit& fit : {Fit{"1x", 1, 640, 480}, Fit{"2x, cut", 2, 1001, 777},
                           Fit{"reduced", auto_frame_scale, 300, 200}}) {
        SCOPED_TRACE(fit.what);
        Animation animation(canvas);
        ShownFrame shown;
        shown.fit(fit.requested, fit.width, fit.height);
        Image image(shown.image_width(), shown.image_height(), 4, 0);
        for (int drawing = 0; drawing < 3; ++drawing) {
            animation.draw(1);
            shown.update(animation.frame, image.target(), 0xFF000000u);
            for (uint32_t y = 0; y < image.height; ++y)
                for (uint32_t x = 0; x < image.width; ++x)
                    ASSERT_EQ(image.pixel(x, y) >> 24, 0xFFu) << x << "," << y;
        }
        if (shown.layout().scale.divisor == 1) {
            EXPECT_EQ(compare(image, animation.frame, shown.layout(), 0xFF000000u), "");
        }
    }
}

TEST(ShownFrame, ReducedImageKeepsEachBlocksBrightestPixel) {
    const Depth& depth = depths[1];
    Animation animation(depth.format);
    ShownFrame shown;
    shown.fit(auto_frame_scale, 319, 240);
    ASSERT_EQ(shown.layout().scale.divisor, 3);
    Image image(shown.image_width(), shown.image_height(), 2);
    Image reference(shown.image_width(), shown.image_height(), 2);
    for (int drawing = 0; drawing < 3; ++drawing) {
        animation.draw(20);
        shown.update(animation.frame, image.target());
        reduce_frame(animation.frame.target(), depth.format, 3, reference.target());
        ASSERT_EQ(image.bytes, reference.bytes) << "drawing " << animation.frame.drawings();
    }
}

// The image stays exact when drawings went by without an update, and is written whole when its
// contents are lost or it is refitted: squares alone would leave what the image held.
TEST(ShownFrame, StaysExactAfterSkippedDrawingsLostContentsAndRefits) {
    const struct {
        const char* what;
        void (*between)(ShownFrame&, Animation&, Image&);
    } cases[] = {
        {"a drawing skipped", [](ShownFrame&, Animation& a, Image&) { a.draw(2); }},
        {"contents lost",
         [](ShownFrame& s, Animation& a, Image& image) {
             image.scribble(0x33);
             s.forget_image();
             a.draw(1);
         }},
        {"refitted",
         [](ShownFrame& s, Animation& a, Image& image) {
             s.fit(2, 1280, 960);
             image = Image(s.image_width(), s.image_height(), 4, 0x33);
             a.draw(1);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Animation animation(depths[3].format);
        ShownFrame shown;
        shown.fit(2, 1280, 960);
        Image image(shown.image_width(), shown.image_height(), 4);
        animation.draw(50);
        shown.update(animation.frame, image.target());
        c.between(shown, animation, image);
        shown.update(animation.frame, image.target());
        EXPECT_EQ(compare(image, animation.frame, shown.layout()), "");
    }
}

// A reduced frame, and no frame at all, are never left to the viewer to enlarge.
TEST(ShownFrame, AViewerEnlargesOnlyAnEnlargedFrame) {
    const struct {
        const char* what;
        int requested, width, height, viewer_multiple;
    } cases[] = {{"reduced", auto_frame_scale, 300, 200, 1},
                 {"no area", 3, 0, 200, 1},
                 {"1x", 1, 800, 600, 1},
                 {"5x", 5, 800, 600, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ShownFrame shown;
        shown.fit(c.requested, c.width, c.height, Enlargement::by_viewer);
        EXPECT_EQ(shown.viewer_multiple(), c.viewer_multiple);
    }
}

TEST(ShownFrame, ShowsTheFrameItselfOnlyAtOneToOne) {
    ShownFrame shown;
    shown.fit(1, 300, 200);
    EXPECT_TRUE(shown.shows_frame_itself());
    shown.fit(auto_frame_scale, 1920, 1080);
    EXPECT_FALSE(shown.shows_frame_itself());
    shown.fit(auto_frame_scale, 300, 200);
    EXPECT_FALSE(shown.shows_frame_itself());
}

// Enlarged by the viewer, the image holds the frame pixels under the shown part; enlarged k times
// and put at (image_x, image_y), it shows in layout().shown exactly what an image enlarged in
// itself shows there.
TEST(ShownFrame, AnImageForTheViewerToEnlargeShowsTheSameSquares) {
    const Depth& depth = depths[3];
    for (const Fit& fit : fits) {
        SCOPED_TRACE(fit.what);
        Animation animation(depth.format);
        ShownFrame itself, by_viewer;
        itself.fit(fit.requested, fit.width, fit.height);
        by_viewer.fit(fit.requested, fit.width, fit.height, Enlargement::by_viewer);
        ASSERT_EQ(by_viewer.layout(), itself.layout());
        Image whole(itself.image_width(), itself.image_height(), 4);
        Image frame_pixels(by_viewer.image_width(), by_viewer.image_height(), 4);
        ASSERT_EQ(itself.viewer_multiple(), 1);
        const int k = by_viewer.viewer_multiple();
        ASSERT_EQ(k, itself.layout().scale.multiple);
        for (int drawing = 0; drawing < 3; ++drawing) {
            animation.draw(drawing == 1 ? 50 : 1);
            itself.update(animation.frame, whole.target());
            by_viewer.update(animation.frame, frame_pixels.target());
            const PlacementRect& shown = itself.layout().shown;
            for (int y = 0; y < shown.height; ++y)
                for (int x = 0; x < shown.width; ++x) {
                    const int viewer_x = (shown.x + x - by_viewer.image_x()) / k;
                    const int viewer_y = (shown.y + y - by_viewer.image_y()) / k;
                    ASSERT_EQ(frame_pixels.pixel(static_cast<uint32_t>(viewer_x),
                                                 static_cast<uint32_t>(viewer_y)),
                              whole.pixel(static_cast<uint32_t>(x), static_cast<uint32_t>(y)))
                        << "area pixel " << shown.x + x << "," << shown.y + y;
                }
        }
    }
}

} // namespace
