// Code streams from OpenJPEG's encoder, which support/jp2k_tile_parts.h takes apart and changes.
#pragma once

#include <string>

#include "support/checks.h"
#include "support/jp2k_source.h"
#include "support/jp2k_tile_parts.h"

inline byte_string opj_compress(const pxcr_image* picture, const std::string& options, int depth = 8) {
  const scratch_folder folder;
  write_pnm(folder / "in.pnm", picture, depth);
  const command_result result = folder.run("opj_compress -i in.pnm -o out.j2k " + options);
  EXPECT_EQ(result.status, 0) << result.output;
  return read_file(folder / "out.j2k");
}
