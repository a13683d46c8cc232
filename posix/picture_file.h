// A picture from an image file, for the Unix programs: a PNG or JPEG taken exactly when it is a
// picture of the kind, converted otherwise; anything else refused in one line.
//
// Whatever a file claims, reading it allocates less than picture_memory_bound (256 MiB, see
// posix/image_limits.h): decoding holds one row of a PNG or a baseline JPEG, or libjpeg's
// coefficients of a progressive JPEG (192 MiB at most), and the fitted image and the conversion
// take some 20 MiB; images over 50 megapixels or 65,535 pixels a side are refused from their
// header.
#pragma once

#include "core/owned_picture.h"

#include <cstdio>
#include <string>
#include <vector>

struct PictureFile {
    OwnedPicture picture;
    // "FILE: reason" when no picture was made (the programs print it and end with status 2);
    // empty when there is a picture.
    std::string error;
    // "FILE: what" for each rule of the format the picture breaks, which set-up absorbs.
    std::vector<std::string> warnings;
    // True when the image was converted rather than taken exactly.
    bool converted = false;
};

// Reads the file at `path`. Directories, FIFOs, devices and sockets are refused without being
// read from (opening a FIFO does not wait for a writer); the file is only read.
PictureFile read_picture_file(const std::string& path);

// Reads an image from the start of a seekable stream; `name` stands for it in the lines.
PictureFile read_picture_stream(std::FILE* stream, const std::string& name);
