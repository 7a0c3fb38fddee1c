// What the caller has asked of an encoder, as it was given. Nothing here has been checked yet.
#pragma once

#include <cstdint>
#include <optional>

#include "jp2k/jp2k.h"
#include "jp2k/list.h"

struct jp2k_encoder_options {
  int32_t mode = JP2K_MODE_COMPOSITE;
  jp2k_size_params size{.xosize = -1, .yosize = -1, .xtosize = -1, .ytosize = -1, .nxtiles = 1, .nytiles = 1};
  jp2k_params params{.enablemct = 1, .wavemode = 1};
  heap_object<double> ilrates{};  // the block that params.ilrates points to
  jp2k_comp_params default_comp_params{.depth = JP2K_DEPTH_OF_IMAGE,
                                       .xstep = 1,
                                       .ystep = 1,
                                       .maxlvls = 5,
                                       .cbwexpn = 6,
                                       .cbhexpn = 6,
                                       .prcwexpn = 15,
                                       .prchexpn = 15,
                                       .ngbits = 2};
  jpc_list<std::optional<jp2k_comp_params>> overrides{};  // by component, as far as the last that has one
  float rate = 0;
  int32_t bytes = 0;
};

inline bool jp2k_encode_has_override(const jp2k_encoder_options& options, int32_t component) {
  return component >= 0 && component < options.overrides.size() && options.overrides[component];
}

inline const jp2k_comp_params& jp2k_encode_comp_options(const jp2k_encoder_options& options,
                                                        int32_t component) {
  return jp2k_encode_has_override(options, component) ? *options.overrides[component]
                                                      : options.default_comp_params;
}
