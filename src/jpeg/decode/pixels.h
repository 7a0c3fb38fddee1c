// From a row of each component, at full resolution, to a row of pixels in the planned format.
#pragma once

#include <cstdint>

#include "imaging/imaging.h"
#include "jpeg/decode/output_plan.h"

// The rows that a conversion works in; null when memory runs out.
pxcr_image_ptr jpeg_dec_pixel_scratch(pxcr_type type, int32_t n);

// Sample is uint8_t or int16_t, and n is at most that of the scratch rows.
template <typename Sample>
void jpeg_dec_make_pixels(Sample* dst, const jpeg_per_component<const Sample*>& components, int32_t n,
                          const jpeg_output_plan& plan, const pxcr_image* scratch);
