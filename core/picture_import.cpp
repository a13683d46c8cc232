// Taking an image exactly or converting it, and the warnings an exact picture earns.
#include "core/picture_import.h"

#include "core/picture_conversion.h"
#include "core/picture_rules.h"
#include "core/world_geometry.h"

#include <cstddef>
#include <unordered_set>

namespace {

// Packs a colour into one 24-bit key with red in the top byte, so colours can be set members;
// black packs to 0, which the functions below treat as no pixel.
uint32_t packed(RgbColour colour) {
    return uint32_t{colour.red} << 16 | uint32_t{colour.green} << 8 | colour.blue;
}

// "65535" as "65,535".
std::string with_commas(long number) {
    // Commas go in from the right, so earlier insertion points stay valid: "1234567" has 7 digits,
    // so commas go in at 4 and then at 1, giving "1,234,567".
    std::string digits = std::to_string(number);
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(static_cast<size_t>(at), ",");
    return digits;
}

// Non-black pixels are the ones an exact picture has to hold as points.
long coloured_pixel_count(const FittedImage& image) {
    long count = 0;
    for (RgbColour colour : image.pixels)
        count += packed(colour) != 0;
    return count;
}

// The warning for a rule that an exact picture breaks and set-up absorbs; empty for the rules
// an exact picture keeps by construction.
std::string warning_for(const PictureFinding& finding, const Picture& picture) {
    switch (finding.fault) {
    case PictureFault::point_on_border:
        return "a coloured pixel lies on the outermost rows or columns (" + finding.detail +
               "), where the stream is reborn at the centre";
    case PictureFault::too_many_walls: {
        // The count is read back from the records because the finding's detail is a sentence, not
        // a number; if several records were white, the last one's count is shown.
        long white = 0;
        for (int r = 0; r < picture.record_count; ++r)
            if (picture.records[r].red == 255 && picture.records[r].green == 255 &&
                picture.records[r].blue == 255)
                white = picture.records[r].point_count;
        return "the picture has " + with_commas(white) +
               " white pixels; from 18,000 on there are no walls at all";
    }
    case PictureFault::centre_closed:
        return "the white walls close the centre in: the stream never reaches the edge";
    default:
        return "";
    }
}

// 640x480 as shown, of black, white and palette colours but for a few others (see
// foreign_pixel_limit), and few enough colours for the format.
bool is_picture_of_the_kind(const FittedImage& image) {
    if (!image.native_size)
        return false;
    std::unordered_set<uint32_t> palette;
    for (const RgbColour& colour : marker_palette)
        palette.insert(packed(colour));
    palette.insert(packed({255, 255, 255}));
    std::unordered_set<uint32_t> colours;
    long foreign = 0;
    for (RgbColour colour : image.pixels) {
        const uint32_t key = packed(colour);
        if (key == 0)
            continue;
        // The increment runs only for colours outside the palette, so the limit counts pixels, not
        // colours: the 3,073rd foreign pixel sends the image to conversion.
        if (palette.count(key) == 0 && ++foreign > foreign_pixel_limit)
            return false;
        // Foreign colours still enter the set, since each one becomes a record of its own.
        colours.insert(key);
    }
    // Black is never inserted, so this compares the colours besides black with the record limit.
    return colours.size() <= static_cast<size_t>(picture_record_limit);
}

} // namespace

PictureImport picture_from_fitted_image(const FittedImage& image) {
    PictureImport result;
    // An image that is not of the kind is always converted, and it is never refused or given
    // warnings.
    if (!is_picture_of_the_kind(image)) {
        result.picture = convert_image(image);
        result.converted = true;
        return result;
    }
    const long coloured = coloured_pixel_count(image);
    // An image of the kind with too many coloured pixels is refused outright rather than
    // converted.
    if (coloured > picture_point_limit) {
        result.refusal = "a 640x480 picture with " + with_commas(coloured) +
                         " pixels that are not black; a picture holds at most " +
                         with_commas(picture_point_limit);
        return result;
    }
    // Records are collected only once the point limit is known to hold.
    result.picture = OwnedPicture(collect_colour_records(image.pixels));
    for (const PictureFinding& finding : check_picture(result.picture.view())) {
        std::string warning = warning_for(finding, result.picture.view());
        if (!warning.empty())
            result.warnings.push_back(std::move(warning));
    }
    return result;
}

PictureImport picture_from_rgba(int width, int height, const uint8_t* rgba) {
    // Zero or negative sizes are refused here, before any fitting is tried.
    if (width < 1 || height < 1) {
        PictureImport result;
        result.refusal = "the image has no pixels";
        return result;
    }
    return picture_from_fitted_image(fit_rgba_image(width, height, rgba));
}
