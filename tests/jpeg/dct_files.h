// DCT files for the decoder's tests: made by the peers' programs, then edited segment by segment.
#pragma once

#include <algorithm>
#include <stdexcept>
#include <string>

#include "jpeg/markers.h"
#include "support/files.h"
#include "support/pictures.h"

// What the command makes of the picture. It reads "in" and writes "out".
inline byte_string coded_by(const std::string& command, const pxcr_image* picture, int depth = 8) {
  const scratch_folder folder;
  write_pnm(folder / "in", picture, depth);
  const command_result result = folder.run(command);
  if (result.status != 0) throw std::runtime_error(command + ": " + result.output);
  return read_file(folder / "out");
}

// A piece of the photograph. A scan script has its scans divided by semicolons.
inline byte_string cjpeg(const std::string& options, int width = 40, int height = 24,
                         const std::string& script = "") {
  const std::string scans = script.empty() ? "" : " -scans scans";
  return coded_by("echo '" + script + "' >scans; cjpeg -quality 90 " + options + scans + " -outfile out in",
                  photograph_piece(PXCR_TYPE_U8, 3, width, height).get());
}

inline byte_string jpeg_12_bits(const std::string& options, int channels = 3, int width = 40,
                                int height = 24) {
  return coded_by("jpeg -q 90 -h " + options + " in out",
                  photograph_piece(PXCR_TYPE_U16, channels, width, height, 12).get(), 12);
}

// Where the marker's 0xFF is, at its given occurrence from 0 on.
inline size_t marker_at(const byte_string& file, uint8_t code, int occurrence = 0) {
  for (size_t at = 0; at + 1 < file.size(); ++at) {
    if (file[at] == JPEG_MARKER_PREFIX && file[at + 1] == code && occurrence-- == 0) return at;
  }
  throw std::runtime_error("no such marker");
}

// The marker and its segment.
inline byte_string segment(const byte_string& file, uint8_t code) {
  const auto start = file.begin() + marker_at(file, code);
  return {start, start + 2 + (start[2] << 8 | start[3])};
}

inline byte_string spliced(byte_string file, size_t at, size_t removed, const byte_string& inserted) {
  file.insert(file.erase(file.begin() + at, file.begin() + at + removed), inserted.begin(), inserted.end());
  return file;
}

// Overwrites bytes, `offset` after the marker's 0xFF.
inline byte_string patched(const byte_string& file, uint8_t code, size_t offset, const byte_string& bytes,
                           int occurrence = 0) {
  return spliced(file, marker_at(file, code, occurrence) + offset, bytes.size(), bytes);
}

inline byte_string first_bytes(const byte_string& file, size_t count) {
  return {file.begin(), file.begin() + count};
}
