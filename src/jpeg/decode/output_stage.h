// The last stage of every DCT path: from planes of samples to rows of the image.
//
// Where MCU rows arrive whole and in order, each is turned into pixels while it is still in the cache, and
// the planes hold only two of them.
#pragma once

#include <cstdint>

#include "imaging/imaging.h"
#include "jpeg/decode/decoder.h"
#include "jpeg/decode/geometry.h"
#include "jpeg/decode/output_plan.h"
#include "jpeg/decode/plane.h"

// The MCU rows that planes need when each is written out as it arrives: chroma is interpolated across them.
constexpr int32_t JPEG_STREAMED_MCU_ROWS = 2;

struct jpeg_output_stage {
  jpeg_frame_geometry frame;
  jpeg_output_plan plan{};
  jpeg_per_component<jpeg_plane> planes;
  pxcr_image_ptr scratch;
  pxcr_image* image = nullptr;
  int32_t rows_done = 0;
};

// Gets the decoder's image, and makes planes that hold `mcu_rows`. False when one of them cannot be had.
bool jpeg_dec_output_open(jpeg_output_stage& output, jpeg_decoder& decoder, const jpeg_frame_geometry& frame,
                          const jpeg_output_plan& plan, int32_t mcu_rows);

// Writes the rows that can be made now that the first `mcu_rows` of the frame have been decoded.
void jpeg_dec_output_advance(jpeg_output_stage& output, int32_t mcu_rows);
