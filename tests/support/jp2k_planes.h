// A JPEG 2000 picture as plain numbers, one plane for each component, for comparing what goes into the
// encoder with what comes out of a decoder.
#pragma once

#include <cstdint>
#include <vector>

#include "jp2k/geometry.h"
#include "support/jp2k_source.h"

struct jp2k_plane {
  jpc_rect rect;  // on the component's own grid
  int precision = 8;
  bool is_signed = false;
  std::vector<int32_t> samples{};

  bool operator==(const jp2k_plane&) const = default;
};

// Hills with some noise on them that span the whole range of the depth byte, the same for the same arguments.
jp2k_plane jp2k_test_plane(const jpc_rect& rect, uint8_t depth, unsigned seed);

// The part `rect` of the planes as the channels of an image of the narrowest type. A part without samples
// gives an image of one pixel.
pxcr_image_ptr jp2k_image_of_planes(std::span<const jp2k_plane> planes, const jpc_rect& rect);

jp2k_plane jp2k_plane_of_image(const pxcr_image* image, const jpc_rect& rect, uint8_t depth);

// What this library's decoder makes of a file; nothing when it fails.
inline std::vector<jp2k_plane> jp2k_decoded_planes(const byte_string& file) {
  const jp2k_source source(file, JP2K_MODE_COMPONENT);
  std::vector<jp2k_plane> planes;
  for (const pxcr_image_ptr& image : source.images()) {
    jp2k_comp_params params;
    jp2k_decode_comp_params(&params, source.decoder, planes.size());
    const jpc_rect rect = jpc_rect_subsample(jpc_image_rect(source.size()), params.xstep, params.ystep);
    planes.push_back(jp2k_plane_of_image(image.get(), rect, params.depth));
  }
  return planes;
}
