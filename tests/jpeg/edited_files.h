// Finding and changing the marker segments of a JPEG file.
#pragma once

#include <stdexcept>

#include "jpeg/markers.h"
#include "support/files.h"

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
