// What the file decoders take on, whatever a file claims: the bounds that keep memory in check,
// beyond the size limit every decoder of a picture keeps (core/image_size_limits.h).
#pragma once

#include "core/image_size_limits.h"

// A progressive JPEG is held whole by libjpeg as coefficients, about two bytes per sample; one
// that needs more is refused.
constexpr long jpeg_memory_limit = 192L << 20;
// Reading a file, decoding and converting it together allocate less than this, whatever the
// file claims: the coefficients above, a row, and some 20 MiB for the fitted image and the
// conversion.
constexpr long picture_memory_bound = 256L << 20;
// More scans than any encoder writes: a file of thousands of tiny scans would only burn time.
constexpr int jpeg_scan_limit = 1000;
