// What each kind of DCT frame makes of a requested format.
//
// The kinds share one output stage, but differ in the formats that they serve, in how far they pad a row and
// in how they enlarge chroma. Callers see all three, so the differences are kept, and gathered here.
#pragma once

#include <cstdint>
#include <optional>

#include "jpeg/decode/decoder.h"
#include "jpeg/decode/geometry.h"

// How a component of half the frame's width is enlarged. Every other ratio repeats samples.
struct jpeg_chroma_rule {
  bool interpolate_2x1;
  bool interpolate_2x2;
  // Interpolation runs over this many samples of a row, and meets an edge below every this many rows. The
  // frame's own right and bottom edges (T.81 A.1.1) are edges too.
  int32_t edge_column;
  int32_t edge_rows;
};

struct jpeg_output_plan {
  pxcr_format format;  // of the pixels
  pxcr_format source;  // what the components are taken for: grey, YCbCr with or without alpha, YCCK or CMYK
  int32_t components;  // how many of them are read
  int32_t channels;
  int32_t row_pixels;     // written in each row: the frame's width and the rest of its last block or MCU
  int32_t stride_pixels;  // from one row to the next
  jpeg_chroma_rule chroma;
};

// Each settles the decoder's req_format, or gives nothing when no conversion serves it. The first is for the
// first scan of a sequential frame.
std::optional<jpeg_output_plan> jpeg_dec_plan_sequential(jpeg_decoder& decoder,
                                                         const jpeg_frame_geometry& frame);
std::optional<jpeg_output_plan> jpeg_dec_plan_progressive(jpeg_decoder& decoder,
                                                          const jpeg_frame_geometry& frame);
