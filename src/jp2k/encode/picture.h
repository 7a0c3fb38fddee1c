// The picture that an encoder writes: its grid and components, derived at the first call from the options and
// the images.
#pragma once

#include <cstdint>

#include "jp2k/encode/input.h"
#include "jp2k/encode/options.h"
#include "jp2k/geometry.h"
#include "jp2k/marker_params.h"

struct jp2k_comp_descriptor : jpc_siz_component {
  int32_t width = 0;  // of its image, or in TILE mode of a whole tile
  int32_t height = 0;

  bool operator==(const jp2k_comp_descriptor&) const = default;
};

struct jp2k_picture {
  jp2k_size_params size{};  // complete, and a grid that SIZ can carry
  heap_array<jp2k_comp_descriptor> components{};
};

// False when the options and the images do not make a picture, or memory runs out.
bool jp2k_encode_describe(jp2k_picture& picture, const jp2k_encoder_options& options,
                          const jp2k_encode_input& input);

// Whether all components are sub-sampled alike.
bool jp2k_encode_check_steps(const jp2k_picture& picture);

inline int32_t jp2k_tile_count(const jp2k_picture& picture) {
  return picture.size.nxtiles * picture.size.nytiles;
}

inline jpc_rect jp2k_component_rect(const jpc_rect& rect, const jpc_siz_component& component) {
  return jpc_rect_subsample(rect, component.x_sampling, component.y_sampling);
}

// Sub-sampling can leave a narrow tile without any sample.
bool jp2k_tile_has_samples(const jp2k_picture& picture, int32_t tile);

// Whether no component has a sample to the right of the tile or below it.
bool jp2k_encode_last_tile(const jp2k_picture& picture, int32_t tile);
