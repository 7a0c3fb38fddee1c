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

// Interpolation runs across whole rows, into the padding of the last MCU, which belongs to no picture:
// encoders fill it as they like (T.81 A.1.1). Where the frame ends on the right half of its last own sample,
// that half is made again as the end of a row, where the sample stands in for its missing neighbour. Pixels
// beyond the frame keep what they had, since callers see the padding of each row.
//
// The sample whose right half is the frame's last column; -1 where the frame ends on a left half.
int32_t sample_at_right_edge(const jpeg_frame_geometry& frame, int c) {
  const int32_t columns = jpeg_dec_component_width(frame, c);
  return 2 * columns == frame.width ? columns - 1 : -1;
}

template <typename Sample>
void interpolate_2x1(Sample* dst, const Sample* src, const jpeg_frame_geometry& frame, int c,
                     const jpeg_chroma_rule& rule) {
  jpeg_row_kernels<Sample>::interpolate2x1(dst, src, rule.edge_column);
  const int32_t last = sample_at_right_edge(frame, c);
  if (last < 0) return;
  Sample end[2];
  jpeg_row_kernels<Sample>::interpolate2x1(end, src + last, 1);
  dst[2 * last + 1] = end[1];
}

// The frame's last own row of the component is its bottom edge, as the last row of a band is.
template <typename Sample>
void interpolate_2x2(jpeg_plane& plane, const jpeg_frame_geometry& frame, int c, const jpeg_chroma_rule& rule,
                     int32_t row) {
  const bool at_bottom = (row + 1) % rule.edge_rows == 0 || row + 1 == jpeg_dec_component_height(frame, c);
  const Sample* above = jpeg_plane_row<Sample>(plane, std::max(row - 1, 0));
  const Sample* cur = jpeg_plane_row<Sample>(plane, row);
  const Sample* below = at_bottom ? cur : jpeg_plane_row<Sample>(plane, row + 1);
  Sample* upper = pxcr_image_row<Sample>(plane.enlarged.get(), 0);
  Sample* lower = pxcr_image_row<Sample>(plane.enlarged.get(), 1);
  jpeg_row_kernels<Sample>::interpolate2x2(upper, lower, above, cur, below, rule.edge_column);
  const int32_t last = sample_at_right_edge(frame, c);
  if (last < 0) return;
  Sample upper_end[2], lower_end[2];
  jpeg_row_kernels<Sample>::interpolate2x2(upper_end, lower_end, above + last, cur + last, below + last, 1);
  upper[2 * last + 1] = upper_end[1];
  lower[2 * last + 1] = lower_end[1];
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
    interpolate_2x2<Sample>(plane, frame, c, rule, row);
  } else if (halved && frame.vmax == 1 && rule.interpolate_2x1) {
    interpolate_2x1(enlarged, source, frame, c, rule);
  } else {
    repeat_samples(enlarged, source, plane.samples->width, frame.h[c], frame.hmax);
  }
  return enlarged;
}

template const uint8_t* jpeg_plane_upsample(jpeg_plane&, const jpeg_frame_geometry&, int,
                                            const jpeg_chroma_rule&, int32_t);
template const int16_t* jpeg_plane_upsample(jpeg_plane&, const jpeg_frame_geometry&, int,
                                            const jpeg_chroma_rule&, int32_t);
