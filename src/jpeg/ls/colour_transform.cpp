/*
 * Rebuilds red, green and blue in place, with one loop instantiated for each pair of sample type
 * and transform. The precision picks the sample type, then a switch picks the transform. The loop
 * takes its range from the sample type alone, so a precision between 8 and 16 would wrap at the
 * wrong place, and jpegls_transform_is_undone turns it down.
 */
#include "jpeg/ls/colour_transform.h"

#include <cstring>

namespace {

constexpr int32_t PRECISION_OF_BYTES = 8;
constexpr int32_t PRECISION_OF_WORDS = 16;

// Each transform adds half the range to its differences, and all arithmetic wraps within the range, so each
// is a permutation of the pixels of its precision; these are the inverses.
template <typename Sample, jpegls_colour_transform Transform>
void undo_rows(pxcr_image* image, int32_t rows) {
  constexpr int32_t mask = (1 << (8 * sizeof(Sample))) - 1;
  constexpr int32_t half = (mask + 1) / 2;
  for (int32_t y = 0; y < rows; ++y) {
    Sample* pixel = pxcr_image_row<Sample>(image, y);
    for (int32_t x = 0; x < image->width; ++x, pixel += 3) {
      const int32_t c0 = pixel[0], c1 = pixel[1], c2 = pixel[2];
      int32_t red = 0, green = 0, blue = 0;
      if constexpr (Transform == JPEGLS_TRANSFORM_HP3) {
        // Both differences carry an offset of half, which a quarter of their sum turns into half /
        // 2. With bytes 57, 108, 178: 57 - (286 >> 2) + 64 gives green 50, then red is 100 and
        // blue 30.
        green = (c0 - ((c1 + c2) >> 2) + half / 2) & mask;
        red = (c2 + green - half) & mask;
        blue = (c1 + green - half) & mask;
      } else {
        green = c1;
        // The mask brings a negative result back into range: for bytes, 10 + 20 - 128 = -98
        // becomes 158.
        red = (c0 + green - half) & mask;
        // HP2 needs the red just restored, so red comes before blue.
        const int32_t base = Transform == JPEGLS_TRANSFORM_HP1 ? green : (red + green) >> 1;
        blue = (c2 + base - half) & mask;
      }
      pixel[0] = static_cast<Sample>(red);
      pixel[1] = static_cast<Sample>(green);
      pixel[2] = static_cast<Sample>(blue);
    }
  }
}

template <typename Sample>
void undo_rows(pxcr_image* image, jpegls_colour_transform transform, int32_t rows) {
  switch (transform) {
    case JPEGLS_TRANSFORM_HP1: return undo_rows<Sample, JPEGLS_TRANSFORM_HP1>(image, rows);
    case JPEGLS_TRANSFORM_HP2: return undo_rows<Sample, JPEGLS_TRANSFORM_HP2>(image, rows);
    case JPEGLS_TRANSFORM_HP3: return undo_rows<Sample, JPEGLS_TRANSFORM_HP3>(image, rows);
    // The pixels stay as they are, but the caller still clears the rows below.
    default: return;
  }
}

}  // namespace

bool jpegls_transform_is_undone(jpegls_colour_transform transform, int32_t components, int32_t precision) {
  if (transform == JPEGLS_TRANSFORM_NONE) return true;
  return transform <= JPEGLS_TRANSFORM_HP3 && components == 3 &&
         (precision == PRECISION_OF_BYTES || precision == PRECISION_OF_WORDS);
}

void jpegls_undo_transform(pxcr_image* image, jpegls_colour_transform transform, int32_t precision,
                           int32_t rows) {
  if (precision == PRECISION_OF_BYTES) {
    undo_rows<uint8_t>(image, transform, rows);
  } else {
    undo_rows<uint16_t>(image, transform, rows);
  }
  const size_t row_bytes = pxcr_packed_row_size(image->type, image->channels, image->width);
  // With `rows` equal to the height nothing is cleared; with 0 the whole image is.
  for (int32_t y = rows; y < image->height; ++y) std::memset(pxcr_image_row<uint8_t>(image, y), 0, row_bytes);
}
