// Drives the JPEG 2000 encoder from one record of settings, for its tests, benchmarks and fuzz target.
#pragma once

#include <algorithm>
#include <map>
#include <memory>
#include <span>
#include <vector>

#include "jp2k/jp2k.h"
#include "support/jp2k_planes.h"
#include "support/memory_stream.h"

// The depth is a marker and not a number of bits, so jp2k_test_planes needs settings that replace
// it. With steps of 1, component_rect leaves the size of a rectangle as it is.
constexpr jp2k_comp_params jp2k_default_coding = {.depth = JP2K_DEPTH_OF_IMAGE,
                                                  .xstep = 1,
                                                  .ystep = 1,
                                                  .maxlvls = 5,
                                                  .cbwexpn = 6,
                                                  .cbhexpn = 6,
                                                  .prcwexpn = 15,
                                                  .prchexpn = 15,
                                                  .ngbits = 2};

// By default the size record has only its tile counts. Whatever works out rectangles from it needs
// the rest as well, which jp2k_grid fills in.
struct jp2k_settings {
  int32_t mode = JP2K_MODE_COMPOSITE;
  jp2k_size_params size{.nxtiles = 1, .nytiles = 1};
  jp2k_params params{.enablemct = 1, .wavemode = 1};
  std::vector<double> layer_rates{};
  jp2k_comp_params coding = jp2k_default_coding;
  std::map<int32_t, jp2k_comp_params> overrides{};
  double rate = 0;
  int32_t bytes = 0;

  const jp2k_comp_params& coding_of(int32_t component) const {
    // An override replaces the whole record and not single fields, so it is best begun as a copy
    // of `coding`.
    return overrides.contains(component) ? overrides.at(component) : coding;
  }
  jpc_rect component_rect(const jpc_rect& rect, int32_t component) const {
    return jpc_rect_subsample(rect, coding_of(component).xstep, coding_of(component).ystep);
  }
};

// Planes for settings whose size record is complete and whose depths are given.
inline std::vector<jp2k_plane> jp2k_test_planes(const jp2k_settings& settings) {
  std::vector<jp2k_plane> planes;
  // A size record without a component count gives no planes.
  for (int32_t c = 0; c < settings.size.csize; ++c) {
    planes.push_back(jp2k_test_plane(settings.component_rect(jpc_image_rect(settings.size), c),
                                     settings.coding_of(c).depth, c));
  }
  return planes;
}

// The images that the mode asks for, of the whole picture or of one tile.
inline std::vector<pxcr_image_ptr> jp2k_input_images(std::span<const jp2k_plane> planes,
                                                     const jp2k_settings& settings, int32_t tile = 0) {
  const jpc_rect rect =
      settings.mode & JP2K_MODE_TILE ? jpc_tile_rect(settings.size, tile) : jpc_image_rect(settings.size);
  // Three planes become three images of one channel in component mode, and otherwise one image of
  // three channels.
  const size_t channels = settings.mode & JP2K_MODE_COMPONENT ? 1 : planes.size();
  std::vector<pxcr_image_ptr> images;
  for (size_t c = 0; c < planes.size(); c += channels) {
    // For a composite image c is 0, so the steps of component 0 size all its channels; this fits
    // only components that share their steps.
    images.push_back(jp2k_image_of_planes(planes.subspan(c, channels), settings.component_rect(rect, c)));
  }
  return images;
}

// A complete size record for a picture of one tile, or of square tiles that start at (0, 0).
inline jp2k_size_params jp2k_grid(int32_t components, const jpc_rect& picture, int32_t tile_side = 0) {
  // The cast does not check its value, so the coordinates must fit in 32 bits.
  const auto narrow = [](int64_t value) { return static_cast<int32_t>(value); };
  // Tiles are counted from 0 and not from the picture's corner. A picture from x 5 to 100 gets one
  // tile 100 wide, or with a side of 64 two tiles, since 100 / 64 rounds up to 2. Without a side,
  // x1 and y1 become divisors and must be above 0.
  const int32_t tile_width = tile_side ? tile_side : narrow(picture.x1);
  const int32_t tile_height = tile_side ? tile_side : narrow(picture.y1);
  return {.xsize = narrow(picture.x1),
          .ysize = narrow(picture.y1),
          .xosize = narrow(picture.x0),
          .yosize = narrow(picture.y0),
          .xtsize = tile_width,
          .ytsize = tile_height,
          .csize = components,
          .nxtiles = narrow(jpc_ceil_div(picture.x1, tile_width)),
          .nytiles = narrow(jpc_ceil_div(picture.y1, tile_height))};
}

// An encoder over a stream in memory.
struct jp2k_encoding {
  memory_stream stream;
  jp2k_encoder* encoder = nullptr;  // null without memory

  // A caller can replace the seek callback alone; writes go to `stream` in any case.
  explicit jp2k_encoding(decltype(jp2k_io_callbacks::seek) seek = memory_stream::seek) {
    const jp2k_io_callbacks callbacks{&stream, nullptr, memory_stream::write, seek};
    jp2k_encode_init(&encoder, &callbacks);
  }
  // The callbacks hold the address of `stream` and the destructor frees the encoder, so a copy
  // would share both.
  jp2k_encoding(const jp2k_encoding&) = delete;
  ~jp2k_encoding() { jp2k_encode_free(encoder); }

  bool apply(const jp2k_settings& settings) const {
    if (!encoder) return false;
    // Works on a copy, so the settings stay unchanged and can be applied to another encoder.
    jp2k_params params = settings.params;
    if (!settings.layer_rates.empty()) {
      params.nilrates = static_cast<int32_t>(settings.layer_rates.size());
      params.ilrates = static_cast<double*>(jp2k_malloc(params.nilrates * int32_t{sizeof(double)}));
      // Without memory for the rates it gives up before the encoder has been given any setting.
      if (!params.ilrates) return false;
      std::ranges::copy(settings.layer_rates, params.ilrates);
    }
    // A plain | makes every call even after a refusal. It fixes no order among them, so these
    // calls must not depend on one another.
    int32_t refused = jp2k_encode_params(encoder, &params) | jp2k_encode_set_mode(encoder, settings.mode) |
                      jp2k_encode_size(encoder, &settings.size) |
                      jp2k_encode_rate(encoder, settings.rate, settings.bytes) |
                      jp2k_encode_comp_params(encoder, &settings.coding, -1);
    // Comes after the call for component -1, so that the general coding cannot replace an
    // override.
    for (const auto& [index, coding] : settings.overrides)
      refused |= jp2k_encode_comp_params(encoder, &coding, index);
    return !refused;
  }

  // Needs an encoder, so apply() must have succeeded first. The pointers only borrow the images,
  // which stay with the caller.
  bool encode(std::span<const pxcr_image_ptr> images, int32_t tile = 0) const {
    std::vector<const pxcr_image*> pointers;
    for (const pxcr_image_ptr& image : images) pointers.push_back(image.get());
    return jp2k_encode(encoder, pointers, tile) == 0;
  }

  bool encode(const pxcr_image* image, int32_t tile = 0) const {
    // The span of one points at the parameter itself, which lasts until the call returns.
    return jp2k_encode(encoder, {&image, 1}, tile) == 0;
  }
};

// The file of one call, with an image or a range of them; empty when anything fails.
byte_string jp2k_encoded(const auto& images, const jp2k_settings& settings = {}) {
  jp2k_encoding encoding;
  // The && keeps encode() from running on a null encoder or after refused settings. The bytes can
  // be moved out because the encoding ends with this function.
  return encoding.apply(settings) && encoding.encode(images) ? std::move(encoding.stream.bytes)
                                                             : byte_string();
}
