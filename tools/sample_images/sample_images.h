// Test images drawn by the project's own code (so their licence is the project's): one of each
// kind a person might choose, row by row, to measure and test the picture conversion with.
#pragma once

#include "core/image_fitter.h"

#include <cstdint>

enum class SampleKind {
    photo,        // a landscape with soft gradients, texture and noise, 1600x1200
    illustration, // flat colours with black outlines, 800x600
    mostly_white, // a white page with a few coloured marks, 1024x768
    mostly_black, // a night sky: stars, a moon and a few lights, 1280x720
    tiny,         // pixel art, 12x9
    huge,         // the landscape at 6000x4000
};

constexpr SampleKind sample_kinds[] = {SampleKind::photo,        SampleKind::illustration,
                                       SampleKind::mostly_white, SampleKind::mostly_black,
                                       SampleKind::tiny,         SampleKind::huge};

struct SampleSize {
    const char* name;
    int width;
    int height;
};

SampleSize sample_size(SampleKind kind);

// Row `y` of the sample: width pixels of R, G, B, A bytes (A is 255 but in the illustration's
// transparent corners). The same bytes on every call.
void sample_row(SampleKind kind, int y, uint8_t* rgba);

// The landscape at any size, as the photo and the huge sample draw it.
void landscape_row(int width, int height, int y, uint8_t* rgba);

// The sample fitted into the field, drawn and handed over a row at a time.
FittedImage fit_sample(SampleKind kind);
