// DCT files for the decoder's tests: made by the peers' programs, then edited segment by segment.
#pragma once

#include <stdexcept>
#include <string>

#include "edited_files.h"
#include "support/files.h"
#include "support/peer_jpeg_program.h"
#include "support/pictures.h"

// A piece of the photograph. A scan script has its scans divided by semicolons.
inline byte_string cjpeg(const std::string& options, int width = 40, int height = 24,
                         const std::string& script = "") {
  const scratch_folder folder;
  write_pnm(folder / "in", photograph_piece(PXCR_TYPE_U8, 3, width, height).get());
  write_file(folder / "scans", {script.begin(), script.end()});
  const std::string scans = script.empty() ? "" : " -scans scans";
  const command_result result = folder.run("cjpeg -quality 90 " + options + scans + " -outfile out in");
  if (result.status != 0) throw std::runtime_error(result.output);
  return read_file(folder / "out");
}

// The file transformed without loss by the peer's jpegtran.
inline byte_string jpegtran(const byte_string& file, const std::string& options) {
  const scratch_folder folder;
  write_file(folder / "in", file);
  const command_result result = folder.run("jpegtran " + options + " -outfile out in");
  if (result.status != 0) throw std::runtime_error(result.output);
  return read_file(folder / "out");
}

inline byte_string jpeg_12_bits(const std::string& options, int channels = 3, int width = 40,
                                int height = 24) {
  return jpeg_program_encode(photograph_piece(PXCR_TYPE_U16, channels, width, height, 12).get(), 12,
                             "-q 90 -h " + options);
}
