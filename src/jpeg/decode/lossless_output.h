// What the lossless and JPEG-LS paths share: which frames they take, the image that they decode into, and its
// conversion to the requested format.
#pragma once

#include <cstdint>

#include "imaging/imaging.h"
#include "jpeg/decode/decoder.h"

// 1 to 16 bits, and no component sub-sampled.
bool jpeg_dec_lossless_frame_is_supported(const jpeg_decoder& decoder);

// Settles the output format for samples that decode to so many channels, and obtains the output image and, if
// that has other channels, a work image. Rows have room for `row_pixels`, those of such an output for
// `converted_row_pixels`. False when no conversion serves the request, or an image cannot be had.
bool jpeg_dec_obtain_lossless_images(jpeg_decoder& decoder, int32_t channels, int32_t row_pixels,
                                     int32_t converted_row_pixels);

// The image to decode into.
inline pxcr_image* jpeg_dec_lossless_target(const jpeg_decoder& decoder) {
  return decoder.lossless_work ? decoder.lossless_work.get() : decoder.image;
}
