// Finding, changing and making the marker segments of a JPEG file.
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

inline byte_string joined(std::initializer_list<byte_string> parts) {
  byte_string whole;
  for (const byte_string& part : parts) whole.insert(whole.end(), part.begin(), part.end());
  return whole;
}

inline byte_string two_bytes(size_t value) {
  return {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
}

inline byte_string make_segment(uint8_t marker, const byte_string& contents) {
  return joined({{JPEG_MARKER_PREFIX, marker}, two_bytes(contents.size() + 2), contents});
}

// The file with a JFIF segment right after its SOI: version 1.01, square pixels, no thumbnail.
inline byte_string with_jfif(const byte_string& file) {
  return spliced(file, 2, 0, make_segment(JPEG_APP0, {'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0}));
}

inline byte_string with_segment_before_scan(const byte_string& file, uint8_t marker,
                                            const byte_string& contents) {
  return spliced(file, marker_at(file, JPEG_SOS), 0, make_segment(marker, contents));
}

inline byte_string without_segment(const byte_string& file, uint8_t marker) {
  return spliced(file, marker_at(file, marker), segment(file, marker).size(), {});
}

// The entropy-coded data of a file of one scan.
inline byte_string scan_data(const byte_string& file) {
  return {file.begin() + marker_at(file, JPEG_SOS) + segment(file, JPEG_SOS).size(), file.end() - 2};
}

// A file around the given segments and scans, with components 1, 2, ... at full size.
inline byte_string frame_around(uint8_t marker, uint8_t depth, uint8_t channels, int width, int height,
                                const byte_string& scans) {
  byte_string header = joined({{depth}, two_bytes(height), two_bytes(width), {channels}});
  for (uint8_t id = 1; id <= channels; ++id) header = joined({header, {id, 0x11, 0}});
  return joined(
      {{JPEG_MARKER_PREFIX, JPEG_SOI}, make_segment(marker, header), scans, {JPEG_MARKER_PREFIX, JPEG_EOI}});
}
