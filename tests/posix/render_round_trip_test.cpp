// Pictures written by the renderer come back exactly: what `zafimu-render --picture-png` writes
// of the embedded plant is read as the plant itself.
#include "posix/picture_file.h"

#include "render/frame_image.h"
#include "render/png_output.h"
#include "tests/core/picture_test_support.h"
#include "tests/posix/image_files.h"
#include "tests/posix/test_folder.h"

#include <gtest/gtest.h>

#include <cstdio>

using RendererPictureTest = TestFolder;

TEST_F(RendererPictureTest, ThePlantComesBackExactly) {
    std::FILE* out = std::fopen(path("plant.png").c_str(), "wb");
    ASSERT_TRUE(write_png(out, picture_to_image(embedded_picture())));
    std::fclose(out);
    const PictureFile file = read_picture_file(path("plant.png"));
    EXPECT_EQ(file.error, "");
    EXPECT_FALSE(file.converted);
    EXPECT_TRUE(file.warnings.empty());
    EXPECT_TRUE(same_picture(embedded_picture(), file.picture.view()));

    // The same pixels as a 16-bit interlaced PNG: the high bytes are the picture.
    TestImage plant(640, 480);
    plant.rgba = opaque_rgba(draw_picture(embedded_picture()));
    write_png(path("plant16.png"), plant, {PngKind::rgba16, true});
    const PictureFile deep = read_picture_file(path("plant16.png"));
    EXPECT_EQ(deep.error, "");
    EXPECT_FALSE(deep.converted);
    EXPECT_TRUE(same_picture(embedded_picture(), deep.picture.view()));
}
