/*
 * Gives the encoder tests a common setup and verdict: settings_for turns a grid into settings, and
 * expect_lossless compares an encoded file with its source planes.
 */
#pragma once

#include "support/checks.h"
#include "support/jp2k_encoding.h"
#include "support/peer_openjpeg.h"

// Settings for 8-bit components on the grid.
inline jp2k_settings settings_for(const jp2k_size_params& size, int32_t mode = JP2K_MODE_COMPONENT) {
  jp2k_settings settings{mode, size};
  // The field holds the bit count minus one, so 7 means 8 bits.
  settings.coding.depth = 7;
  return settings;
}

// Both decoders give back exactly the planes.
inline void expect_lossless(const byte_string& file, const std::vector<jp2k_plane>& planes) {
  ASSERT_FALSE(file.empty());
  EXPECT_TRUE(jp2k_decoded_planes(file) == planes);
  const std::vector<openjpeg_component> components = openjpeg_decode(file);
  // The loop indexes components by the planes' count, so sizes must agree first.
  ASSERT_EQ(components.size(), planes.size());
  for (size_t c = 0; c < planes.size(); ++c) {
    EXPECT_EQ(components[c].precision, planes[c].precision);
    EXPECT_TRUE(components[c].samples == planes[c].samples) << "component " << c;
  }
}
