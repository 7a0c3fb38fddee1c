// The images that a decode fills: what they must be like, and their making where the caller has none.
#pragma once

#include <cstdint>
#include <span>

#include "jp2k/decode/handle.h"
#include "jp2k/jp2k.h"

// The destination of one decode call.
struct jp2k_output {
  std::span<pxcr_image*> images;
  const jp2k_image_lender* lender = nullptr;
  bool own_array = false;  // `images` was made here, with jp2k_malloc
};

// Fills a header, without data, with the image that the handle's mode needs for a component, or in COMPOSITE
// mode for all of them. False when no image can hold that.
bool jp2k_describe_image(pxcr_image* header, const jp2k_decoder& handle, int32_t component);

void jp2k_image_set_format(pxcr_image* image);

// Whether, in COMPOSITE mode, the components agree in depth and sub-sampling.
bool jp2k_components_are_alike(const jp2k_decoder& handle);

// Fills the empty slots and checks the others; in TILE mode they must have room for tile number `tile`.
// 0 or -1.
int jp2k_decode_check_images(const jp2k_decoder& handle, jp2k_output& output, int32_t tile);

// Whether a channel of the image can take samples in this rectangle.
bool jp2k_image_has_room(const pxcr_image* image, int32_t channel, const jpc_rect& rect);

// Deletes an array that was made here, with its images.
void jp2k_output_discard(jp2k_output& output);
