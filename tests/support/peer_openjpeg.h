// OpenJPEG, as an independent JPEG 2000 codec to check and time this one against. It runs on one thread.
#pragma once

#include <cstdint>
#include <vector>

#include "imaging/imaging.h"
#include "support/files.h"

struct openjpeg_component {
  int width = 0;
  int height = 0;
  int precision = 0;
  bool is_signed = false;
  int xstep = 1;
  int ystep = 1;
  std::vector<int32_t> samples{};
};

// The components of a JP2 file or a raw code stream, with no palette applied; none when OpenJPEG reports an
// error. `layers` limits the quality layers, unless it is 0.
std::vector<openjpeg_component> openjpeg_decode(const byte_string& file, int layers = 0);

// Decodes into OpenJPEG's own planes and drops them, so that only its own work is timed.
bool openjpeg_decode_only(const byte_string& file);

// Components of one size as the channels of a PXCR_TYPE_S32 image.
pxcr_image_ptr openjpeg_picture(const std::vector<openjpeg_component>& components);

struct openjpeg_settings {
  int depth = 8;
  bool irreversible = false;
  std::vector<float> ratios{};  // of compression, one for each layer and 1 for no loss; none: one such layer
  int tile_side = 0;            // 0: one tile
};

// A JP2 file of an unsigned picture, with OpenJPEG's defaults otherwise. Throws when it fails.
byte_string openjpeg_encode(const pxcr_image* picture, const openjpeg_settings& settings = {});
