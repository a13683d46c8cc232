// libexif reads the TIFF structure; only the main image's orientation tag is taken.
#include "posix/exif_orientation.h"

#include <libexif/exif-data.h>

ImageOrientation exif_orientation(const uint8_t* data, size_t size) {
    ExifData* exif = exif_data_new();
    if (exif == nullptr)
        return ImageOrientation::as_stored;
    // Read the data as it is: libexif's option to make the data conform to the EXIF standard
    // would add default entries of its own, an orientation among them.
    exif_data_unset_option(exif, EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    exif_data_load_data(exif, data, static_cast<unsigned int>(size));
    ImageOrientation orientation = ImageOrientation::as_stored;
    const ExifEntry* entry = exif_content_get_entry(exif->ifd[EXIF_IFD_0], EXIF_TAG_ORIENTATION);
    if (entry != nullptr && entry->format == EXIF_FORMAT_SHORT && entry->components >= 1 &&
        entry->size >= 2) {
        const ExifShort value = exif_get_short(entry->data, exif_data_get_byte_order(exif));
        if (value >= 1 && value <= 8)
            orientation = static_cast<ImageOrientation>(value);
    }
    exif_data_unref(exif);
    return orientation;
}
