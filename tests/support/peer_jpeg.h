// libjpeg-turbo, with its accurate DCT. Whatever it refuses, or warns about, throws.
#pragma once

#include "imaging/imaging.h"
#include "support/files.h"

struct peer_jpeg_settings {
  int quality = 85;
  int luma_h = 2, luma_v = 2;  // the first component's sampling factors, if there are others; theirs are 1
  bool progressive = false;
  bool optimise = false;
  // What four channels are stored as: PXCR_FORMAT_CMYK or PXCR_FORMAT_YCCK, both with an Adobe segment, or
  // PXCR_FORMAT_AS_STORED without one. Two channels are always stored as they are.
  pxcr_format four_channels = PXCR_FORMAT_CMYK;
};

// From 8-bit grey, two channels, RGB or four channels.
byte_string peer_jpeg_encode(const pxcr_image* image, const peer_jpeg_settings& settings = {});

// To grey, RGB, or CMYK with the file's own sense of ink; two components stay as they are.
pxcr_image_ptr peer_jpeg_decode(const byte_string& file, bool interpolate_chroma = true);
