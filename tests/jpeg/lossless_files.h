// Making and reading the lossless and JPEG-LS files of the tests.
#pragma once

#include <string>
#include <vector>

#include "edited_files.h"
#include "jpeg/jpeg.h"
#include "jpeg/markers.h"
#include "support/checks.h"
#include "support/files.h"
#include "support/jpeg_decoding.h"
#include "support/jpeg_encoding.h"
#include "support/peer_jpeg_program.h"

namespace lossless_files {

// The decoder calls its 16-bit samples signed, but they are not.
inline pxcr_image_ptr decode(const byte_string& file, pxcr_format format = PXCR_FORMAT_AUTO) {
  pxcr_image_ptr image = decode_jpeg(file, format);
  if (image && image->type == PXCR_TYPE_S16) image->type = PXCR_TYPE_U16;
  return image;
}

using samples = std::vector<int32_t>;

// Row after row; none without an image.
inline samples samples_of(const pxcr_image_ptr& image) {
  samples all;
  for (int y = 0; image && y < image->height; ++y) {
    for (int i = 0; i < image->width * image->channels; ++i) all.push_back(sample_at(image.get(), i, y));
  }
  return all;
}

inline byte_string peer_encode(const pxcr_image* image, int depth, const std::string& options) {
  return jpeg_program_encode(image, depth, "-c " + options);
}

inline pxcr_image_ptr peer_decode(const byte_string& file) { return jpeg_program_decode(file, "-c"); }

inline pxcr_type type_for(int depth) { return depth > 8 ? PXCR_TYPE_U16 : PXCR_TYPE_U8; }

// A piece of the photograph with a flat band, for long runs, and a noisy one, for the longest codes.
inline pxcr_image_ptr varied_picture(int channels, int depth, int width = 45, int height = 22) {
  const pxcr_image_ptr photo = photograph_piece(type_for(depth), channels, width, height, depth);
  const pxcr_image_ptr noise = noise_picture(type_for(depth), channels, width, height, depth);
  return make_picture(type_for(depth), channels, width, height, [&](int x, int y, int c) {
    if (y / 4 == 2) return x % 40 == 31 + c ? (1 << depth) - 1 : 1;
    return sample_at(y / 4 == 4 ? noise.get() : photo.get(), x * channels + c, y);
  });
}

inline byte_string presets(int maxval, int t1, int t2, int t3, int reset) {
  return joined({{1}, two_bytes(maxval), two_bytes(t1), two_bytes(t2), two_bytes(t3), two_bytes(reset)});
}

}  // namespace lossless_files
