// The images of one encode call, and where each component lies in them.
#pragma once

#include <cstdint>
#include <span>

#include "jp2k/jp2k.h"

struct jp2k_encode_input {
  std::span<const pxcr_image* const> images;
  const jp2k_image_lender* lender = nullptr;
  int32_t mode = JP2K_MODE_COMPOSITE;
};

inline int32_t jp2k_input_index(const jp2k_encode_input& input, int32_t component) {
  return input.mode & JP2K_MODE_COMPONENT ? component : 0;
}

inline int32_t jp2k_input_channel(const jp2k_encode_input& input, int32_t component) {
  return component - jp2k_input_index(input, component);
}

inline bool jp2k_image_has_integer_channel(const pxcr_image& image, int32_t channel) {
  return channel < image.channels && pxcr_type_is_valid(image.type) && image.type != PXCR_TYPE_F32 &&
         image.type != PXCR_TYPE_F64;
}

// The image of a component, which lacks its data when that is lent. Null when it is missing or unfit.
inline const pxcr_image* jp2k_input_header(const jp2k_encode_input& input, int32_t component) {
  const int32_t index = jp2k_input_index(input, component);
  const pxcr_image* image = index < std::ssize(input.images) ? input.images[index] : nullptr;
  const bool has_samples = image && (image->data || input.lender);
  return has_samples && jp2k_image_has_integer_channel(*image, jp2k_input_channel(input, component))
             ? image
             : nullptr;
}
