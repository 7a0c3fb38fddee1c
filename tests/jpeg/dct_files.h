// DCT files for the decoder's tests: made by the peers' programs, then edited segment by segment.
#pragma once

#include <stdexcept>
#include <string>

#include "jpeg/markers.h"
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

inline byte_string jpeg_12_bits(const std::string& options, int channels = 3, int width = 40,
                                int height = 24) {
  return jpeg_program_encode(photograph_piece(PXCR_TYPE_U16, channels, width, height, 12).get(), 12,
                             "-q 90 -h " + options);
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
