// The image that a frame is decoded into, and its format.
#pragma once

#include <cstdint>

#include "imaging/imaging.h"
#include "jpeg/decode/decoder.h"

// With an image: that image if it has this geometry, else null. Without one: a new image, cleared so that
// its row padding gives nothing away; null when it is empty or too large, or memory runs out.
pxcr_image* jpeg_image_reuse_or_create(pxcr_image* image, pxcr_type type, int32_t channels, int32_t width,
                                       int32_t height, int32_t stride);

// Applies that rule to the decoder's `image`, for the frame's size and sample type. The stride is in bytes.
bool jpeg_dec_obtain_image(jpeg_decoder& decoder, int32_t channels, int32_t stride);

// Codes that name no JPEG output are stored as PXCR_FORMAT_AS_STORED. A null image is ignored.
void jpeg_dec_set_image_format(pxcr_image* image, pxcr_format format);
