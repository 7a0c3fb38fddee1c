// The last step of a sample's way: the level shift, the clamp, and the store in an image's element type.
#pragma once

#include <cstdint>
#include <span>

#include "jp2k/decode/handle.h"
#include "jp2k/decode/images.h"
#include "jp2k/engine/sample_matrix.h"

struct jpc_output_plane {
  int32_t component = 0;
  jpc_sample_matrix samples;  // its origin is its place in the image
};

// Stores planes of up to four components. 0, or -1 when an image cannot be had or has no room.
int jpc_dec_tile_output(const jp2k_decoder& handle, const jp2k_output& output,
                        std::span<const jpc_output_plane> planes);
