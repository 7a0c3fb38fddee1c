// libpng, as an independent reader and writer. Whatever it refuses, or warns of while reading, throws, but
// for one fault of libpng 1.6.48 (see `dropped_hist`).
#pragma once

#include <string>
#include <vector>

#include "imaging/imaging.h"
#include "support/files.h"

struct named_chunk {
  std::string type;
  byte_string data;

  bool operator==(const named_chunk&) const = default;
  bool operator<(const named_chunk& other) const { return type < other.type; }
};

struct peer_png_format {
  int color_type = 2;
  int bit_depth = 8;
  bool interlaced = false;
};

struct peer_png_file {
  peer_png_format format;
  pxcr_image_ptr samples;  // unscaled, in a byte each or, at a depth of 16, in two
  // The values that libpng has parsed, put back into each chunk's layout, with nothing compressed.
  std::vector<named_chunk> chunks;
  // Set where libpng dropped a hIST as "out of place" that stood where it belongs: then `chunks` lacks it.
  bool dropped_hist = false;
};

peer_png_file peer_png_read(const byte_string& file);

// Takes samples as peer_png_read gives them. Every row gets `filter`, 0 to 4; -1 leaves the choice to libpng.
// Indexed pixels get a palette that is black throughout.
byte_string peer_png_write(const pxcr_image* samples, peer_png_format format, int filter = -1);
