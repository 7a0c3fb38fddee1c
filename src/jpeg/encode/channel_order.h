// The order in which lossless and JPEG-LS frames hold the channels of an image.
#pragma once

#include <array>

#include "imaging/imaging.h"

// By component, the channel that it is taken from.
using jpeg_channel_order = std::array<uint8_t, PXCR_MAX_CHANNELS>;

constexpr jpeg_channel_order JPEG_STORED_ORDER = {0, 1, 2, 3};

// Nothing in the stream names the order, and a decoder takes four components for R, G, B and A.
inline jpeg_channel_order jpeg_enc_channel_order(const pxcr_image* image) {
  if (image->channels == 4 && image->format == PXCR_FORMAT_ARGB) return {1, 2, 3, 0};
  if (image->channels == 4 && image->format == PXCR_FORMAT_ABGR) return {3, 2, 1, 0};
  return JPEG_STORED_ORDER;
}
