// The sample images convert into pictures that keep every rule, and the shown-share measure
// counts the marker cells the stream reaches.
#include "core/picture_import.h"
#include "core/picture_rules.h"
#include "tools/picture_share/shown_share.h"
#include "tools/sample_images/sample_images.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

TEST(SamplePictures, EachSampleConvertsIntoAPictureThatKeepsEveryRule) {
    for (SampleKind kind : sample_kinds) {
        const SampleSize size = sample_size(kind);
        const PictureImport import = picture_from_fitted_image(fit_sample(kind));
        EXPECT_TRUE(import.converted) << size.name;
        EXPECT_GT(import.picture.view().point_total, 1000) << size.name;
        for (const PictureFinding& finding : check_picture(import.picture.view()))
            ADD_FAILURE() << size.name << ": " << finding.detail;
    }
}

// One marker on the stream's way to the right, one inside a closed box in a corner.
TEST(ShownShare, CountsTheMarkersAMovingParticleStoodOn) {
    std::vector<PicturePoint> box;
    for (int16_t y = 20; y <= 30; ++y)
        for (int16_t x = 20; x <= 30; ++x)
            if (x == 20 || x == 30 || y == 20 || y == 30)
                box.push_back({x, y});
    const PicturePoint in_box{25, 25}, on_the_way{330, 240};
    const PictureRecord records[] = {
        {static_cast<uint16_t>(box.size()), 255, 255, 255, box.data()},
        {1, 255, 0, 0, &in_box},
        {1, 0, 0, 255, &on_the_way},
    };
    const Picture picture{640, 480, static_cast<uint16_t>(box.size() + 2), 3, records};
    const ShownShare share = measure_shown_share(picture, 200);
    EXPECT_EQ(share.wall_cells, static_cast<long>(box.size()));
    EXPECT_EQ(share.marker_cells, 2);
    EXPECT_EQ(share.visited_marker_cells, 1);
    EXPECT_DOUBLE_EQ(share.percent(), 50.0);
}
