/*
 * Turns planes of decoded samples into finished image rows, a band at a time. Opening settles the
 * geometry, the image, the planes and the scratch rows. Each advance then enlarges the components
 * that the plan reads and converts them row by row, going on from rows_done, so the count of MCU
 * rows passed in must not shrink.
 */
#include "jpeg/decode/output_stage.h"

#include <algorithm>

#include "jpeg/decode/output_image.h"
#include "jpeg/decode/pixels.h"

namespace {

// The last row of chroma in an MCU row, which makes two rows of pixels, waits for the one below it.
constexpr int32_t ROWS_HELD_BACK = 2;

template <typename Sample>
void write_rows(jpeg_output_stage& output, int32_t end) {
  const jpeg_output_plan& plan = output.plan;
  for (int32_t y = output.rows_done; y < end; ++y) {
    jpeg_per_component<const Sample*> rows{};
    for (int c = 0; c < plan.components; ++c) {
      rows[c] = jpeg_plane_upsample<Sample>(output.planes[c], output.frame, c, plan.chroma, y);
    }
    jpeg_dec_make_pixels(pxcr_image_row<Sample>(output.image, y), rows, plan.row_pixels, plan,
                         output.scratch.get());
  }
  output.rows_done = end;
}

}  // namespace

bool jpeg_dec_output_open(jpeg_output_stage& output, jpeg_decoder& decoder, const jpeg_frame_geometry& frame,
                          const jpeg_output_plan& plan, int32_t mcu_rows) {
  const pxcr_type type = jpeg_dec_sample_type(decoder);
  const int32_t stride = plan.stride_pixels * plan.channels * pxcr_element_size(type);
  if (!jpeg_dec_obtain_image(decoder, plan.channels, stride)) return false;
  output.frame = frame;
  output.plan = plan;
  output.image = decoder.image;
  // A caller's image may be a view, whose padding is someone else's pixels.
  if (!decoder.own_image) output.plan.row_pixels = decoder.frame_width;
  for (int c = 0; c < decoder.nf; ++c) {
    if (!jpeg_plane_create(output.planes[c], type, frame, c, mcu_rows)) return false;
  }
  // Sized by the plan as passed in, not by the copy that may have been cut to the frame's width,
  // so it is wide enough for both.
  output.scratch = jpeg_dec_pixel_scratch(type, plan.row_pixels);
  return output.scratch != nullptr;
}

void jpeg_dec_output_advance(jpeg_output_stage& output, int32_t mcu_rows) {
  const int32_t height = output.image->height;
  const int32_t ready = mcu_rows * output.frame.vmax * JPEG_BLOCK_SIDE - ROWS_HELD_BACK;
  // With vmax 2, the first of several MCU rows makes 16 rows but only 14 are written, and the next
  // call starts at row 14. The last MCU row has nothing below to wait for.
  const int32_t end = mcu_rows == output.frame.mcus_y ? height : std::min(ready, height);
  if (output.image->type == PXCR_TYPE_U8) {
    write_rows<uint8_t>(output, end);
  } else {
    write_rows<int16_t>(output, end);
  }
}
