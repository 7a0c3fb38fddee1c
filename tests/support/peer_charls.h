// CharLS, the JPEG-LS codec, for one to four components. What it refuses to encode throws; a stream that it
// refuses to decode gives no image.
#pragma once

#include "imaging/imaging.h"
#include "support/files.h"

// 0 asks for T.87's default, as in an LSE segment.
struct charls_settings {
  int depth = 8;
  int near = 0;
  int maxval = 0;
  int t1 = 0;
  int t2 = 0;
  int t3 = 0;
  int reset = 0;
  int interleave = 0;  // ILV
};

// The image is U8 up to 8 bits, else U16.
byte_string charls_encode(const pxcr_image* image, const charls_settings& settings);
pxcr_image_ptr charls_decode(const byte_string& file);
