// The reversible colour transforms that some JPEG-LS encoders apply to R, G and B before coding, and name in
// an APP8 segment of their own ("mrfx", then the transform's number). T.87 has no such thing, so a decoder
// that does not know the segment shows the transformed components as they are.
#pragma once

#include <cstdint>

#include "imaging/imaging.h"

enum jpegls_colour_transform : uint8_t {
  JPEGLS_TRANSFORM_NONE = 0,
  JPEGLS_TRANSFORM_HP1 = 1,        // R - G and B - G beside G
  JPEGLS_TRANSFORM_HP2 = 2,        // R - G, G, and B less the mean of R and G
  JPEGLS_TRANSFORM_HP3 = 3,        // G with a quarter of the two differences, then B - G and R - G
  JPEGLS_TRANSFORM_UNKNOWN = 255,  // a longer segment, or a number beyond these
};

// Whether the samples of a frame of so many components can be brought back exactly as the encoders that write
// the segment read them back: three components of 8 or 16 bits.
bool jpegls_transform_is_undone(jpegls_colour_transform transform, int32_t components, int32_t precision);

// Brings the first `rows` rows of a three-channel image back to R, G and B, in place, and clears the rows
// below, which would otherwise show a component that lacks the others.
void jpegls_undo_transform(pxcr_image* image, jpegls_colour_transform transform, int32_t precision,
                           int32_t rows);
