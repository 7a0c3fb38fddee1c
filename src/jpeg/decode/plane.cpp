#include "jpeg/decode/plane.h"

#include <algorithm>

#include "jpeg/decode/row_kernels.h"

namespace {

// Spreads each `from` samples over `to` outputs.
template <typename Sample>
void repeat_samples(Sample* dst, const Sample* src, int32_t count, int32_t from, int32_t to) {
  if (to == 2 * from) {
    jpeg_row_kernels<Sample>::repeat2x1(dst, src, count);
    return;
  }
  const int32_t groups = count / from;
  for (int32_t j = 0; j < to; ++j) {
    const int32_t nearest = from * j / to;
    for (int32_t group = 0; group < groups; ++group) dst[group * to + j] = src[group * from + nearest];
  }
}

template <typename Sample>
void interpolate_2x2(jpeg_plane& plane, const jpeg_chroma_rule& rule, int32_t row) {
  const int32_t above = std::max(row - 1, 0);
  const int32_t below = (row + 1) % rule.edge_rows == 0 ? row : row + 1;
  jpeg_row_kernels<Sample>::interpolate2x2(
      pxcr_image_row<Sample>(plane.enlarged.get(), 0), pxcr_image_row<Sample>(plane.enlarged.get(), 1),
      jpeg_plane_row<Sample>(plane, above), jpeg_plane_row<Sample>(plane, row),
      jpeg_plane_row<Sample>(plane, below), rule.edge_column);
}

}  // namespace

bool jpeg_plane_create(jpeg_plane& plane, pxcr_type type, const jpeg_frame_geometry& frame, int c,
                       int32_t mcu_rows) {
  const int32_t columns = frame.mcus_x * JPEG_BLOCK_SIDE;
  const int32_t rows = mcu_rows * JPEG_BLOCK_SIDE;
  plane.samples.reset(pxcr_image_create_zeroed(type, 1, columns * frame.h[c], rows * frame.v[c]));
  if (!plane.samples) return false;
  if (frame.h[c] == frame.hmax) return true;
  plane.enlarged.reset(pxcr_image_create(type, 1, columns * frame.hmax, 2));
  return plane.enlarged != nullptr;
}

template <typename Sample>
const Sample* jpeg_plane_upsample(jpeg_plane& plane, const jpeg_frame_geometry& frame, int c,
                                  const jpeg_chroma_rule& rule, int32_t y) {
  const int32_t row = y * frame.v[c] / frame.vmax;
  const Sample* source = jpeg_plane_row<Sample>(plane, row);
  if (!plane.enlarged) return source;

  const bool halved = frame.hmax == 2 && frame.v[c] == 1;
  const bool two_rows = halved && frame.vmax == 2 && rule.interpolate_2x2;
  Sample* enlarged = pxcr_image_row<Sample>(plane.enlarged.get(), two_rows ? y % 2 : 0);
  if (row == plane.enlarged_row) return enlarged;
  plane.enlarged_row = row;
  if (two_rows) {
    interpolate_2x2<Sample>(plane, rule, row);
  } else if (halved && frame.vmax == 1 && rule.interpolate_2x1) {
    jpeg_row_kernels<Sample>::interpolate2x1(enlarged, source, rule.edge_column);
  } else {
    repeat_samples(enlarged, source, plane.samples->width, frame.h[c], frame.hmax);
  }
  return enlarged;
}

template const uint8_t* jpeg_plane_upsample(jpeg_plane&, const jpeg_frame_geometry&, int,
                                            const jpeg_chroma_rule&, int32_t);
template const int16_t* jpeg_plane_upsample(jpeg_plane&, const jpeg_frame_geometry&, int,
                                            const jpeg_chroma_rule&, int32_t);
