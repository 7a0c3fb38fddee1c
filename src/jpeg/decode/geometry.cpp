/*
 * Derives the block and MCU grids of a DCT frame from its size and sampling factors, and the
 * layout of one MCU for the current scan. The frame geometry comes first, as component sizes and
 * scans are worked out from its factors and their maxima. Divisions round up, so partial blocks at
 * the right and bottom edges count.
 */
#include "jpeg/decode/geometry.h"

#include <algorithm>

namespace {

// The blocks that a component has along an axis of `size` pixels.
int32_t component_blocks(int32_t size, int32_t factor, int32_t largest_factor) {
  // Rounds once, after scaling: 17 pixels at factor 1 of 2 take ceil(17 / 16) = 2 blocks.
  return jpeg_ceil_div(size * factor, largest_factor * JPEG_BLOCK_SIDE);
}

}  // namespace

std::optional<jpeg_frame_geometry> jpeg_dec_frame_geometry(const jpeg_decoder& decoder) {
  jpeg_frame_geometry frame{.width = decoder.frame_width, .height = decoder.frame_height};
  for (int c = 0; c < decoder.nf; ++c) {
    if (decoder.comp_h[c] == 0 || decoder.comp_v[c] == 0) return std::nullopt;
    // The factors are ratios between components, so those of a lone one mean nothing.
    frame.h[c] = decoder.nf == 1 ? 1 : decoder.comp_h[c];
    frame.v[c] = decoder.nf == 1 ? 1 : decoder.comp_v[c];
    frame.hmax = std::max(frame.hmax, frame.h[c]);
    frame.vmax = std::max(frame.vmax, frame.v[c]);
  }
  frame.blocks_x = jpeg_ceil_div(decoder.frame_width, JPEG_BLOCK_SIDE);
  frame.blocks_y = jpeg_ceil_div(decoder.frame_height, JPEG_BLOCK_SIDE);
  frame.mcus_x = jpeg_ceil_div(frame.blocks_x, frame.hmax);
  frame.mcus_y = jpeg_ceil_div(frame.blocks_y, frame.vmax);
  return frame;
}

int32_t jpeg_dec_component_width(const jpeg_frame_geometry& frame, int c) {
  return jpeg_ceil_div(frame.width * frame.h[c], frame.hmax);
}

int32_t jpeg_dec_component_height(const jpeg_frame_geometry& frame, int c) {
  return jpeg_ceil_div(frame.height * frame.v[c], frame.vmax);
}

jpeg_rate jpeg_dec_chroma_rate(const jpeg_decoder& decoder) {
  const auto sampled = [&](int c, int h, int v) { return decoder.comp_h[c] == h && decoder.comp_v[c] == v; };
  // Compares the factors as coded, not their ratios: three components of 2x2 each give
  // JPEG_RATE_OTHER.
  if (!sampled(1, 1, 1) || !sampled(2, 1, 1)) return JPEG_RATE_OTHER;
  if (sampled(0, 1, 1)) return JPEG_RATE_444;
  if (sampled(0, 2, 1)) return JPEG_RATE_422;
  return sampled(0, 2, 2) ? JPEG_RATE_420 : JPEG_RATE_OTHER;
}

std::optional<jpeg_scan_geometry> jpeg_dec_scan_geometry(const jpeg_decoder& decoder,
                                                         const jpeg_frame_geometry& frame) {
  const bool interleaved = decoder.ns > 1;
  jpeg_scan_geometry scan;
  for (int k = 0; k < decoder.ns; ++k) {
    const int c = scan.component[k] = jpeg_dec_scan_component(decoder, k);
    if (c < 0) return std::nullopt;
    const int32_t h = interleaved ? frame.h[c] : 1;
    const int32_t v = interleaved ? frame.v[c] : 1;
    // Keeps each component within its share of the blocks array, which is sized for this many per
    // component.
    if (h * v > JPEG_MAX_COMPONENT_BLOCKS) return std::nullopt;
    // Row by row: 2x2 gives (x, y) = (0, 0), (1, 0), (0, 1), (1, 1).
    for (int32_t i = 0; i < h * v; ++i) scan.blocks[scan.block_count++] = {k, h, v, i % h, i / h};
  }
  const int first = scan.component[0];
  // A lone component is coded without padding to whole MCUs: 35 pixels at factor 2 of 2 make 5
  // one-block MCUs, where an interleaved scan has 3 MCUs of 2 blocks across.
  scan.mcus_x =
      interleaved ? frame.mcus_x : component_blocks(decoder.frame_width, frame.h[first], frame.hmax);
  scan.mcus_y =
      interleaved ? frame.mcus_y : component_blocks(decoder.frame_height, frame.v[first], frame.vmax);
  return scan;
}
