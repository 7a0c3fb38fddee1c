// The samples of one component of a DCT frame, and their enlargement to the frame's resolution.
#pragma once

#include <cstdint>

#include "imaging/imaging.h"
#include "jpeg/decode/geometry.h"
#include "jpeg/decode/output_plan.h"

struct jpeg_plane {
  // A ring of whole MCU rows, which may be fewer than the frame has.
  pxcr_image_ptr samples;

  // For a component narrower than the frame: the one or two output rows made from row `enlarged_row`.
  pxcr_image_ptr enlarged;
  int32_t enlarged_row = -1;
};

// For component c, cleared. False when memory runs out.
bool jpeg_plane_create(jpeg_plane& plane, pxcr_type type, const jpeg_frame_geometry& frame, int c,
                       int32_t mcu_rows);

// Row y of the component, at its own resolution.
template <typename Sample>
Sample* jpeg_plane_row(const jpeg_plane& plane, int32_t y) {
  return pxcr_image_row<Sample>(plane.samples.get(), y % plane.samples->height);
}

// What component c gives to row y of the frame, valid until the next call. The ring must hold the row that
// this comes from, and the rows on either side of it.
template <typename Sample>
const Sample* jpeg_plane_upsample(jpeg_plane& plane, const jpeg_frame_geometry& frame, int c,
                                  const jpeg_chroma_rule& rule, int32_t y);
