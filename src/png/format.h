// What the standard fixes about a file: its byte order, its chunk types and its header.
#pragma once

#include <array>
#include <cstdint>

enum png_status : int32_t { PNG_OK = 0, PNG_FAILED = 1 };

constexpr png_status png_status_of(bool succeeded) { return succeeded ? PNG_OK : PNG_FAILED; }

constexpr std::array<uint8_t, 8> PNG_SIGNATURE = {137, 'P', 'N', 'G', '\r', '\n', 26, '\n'};

// The number in `size` bytes, most significant first.
constexpr uint32_t png_load_number(const uint8_t* bytes, int size) {
  uint32_t value = 0;
  for (int i = 0; i < size; ++i) value = value << 8 | bytes[i];
  return value;
}

constexpr void png_store_number(uint8_t* bytes, int size, uint32_t value) {
  for (int i = size - 1; i >= 0; --i, value >>= 8) bytes[i] = static_cast<uint8_t>(value);
}

// The four letters of a chunk's type, the first in the most significant byte.
using png_chunk_type = uint32_t;

constexpr png_chunk_type png_type_named(const char (&name)[5]) {
  return name[0] << 24 | name[1] << 16 | name[2] << 8 | name[3];
}

constexpr png_chunk_type PNG_TYPE_IHDR = png_type_named("IHDR");
constexpr png_chunk_type PNG_TYPE_IDAT = png_type_named("IDAT");
constexpr png_chunk_type PNG_TYPE_IEND = png_type_named("IEND");

constexpr int32_t PNG_CHUNK_HEAD_SIZE = 8;  // length and type
constexpr int32_t PNG_CHUNK_CRC_SIZE = 4;
constexpr int32_t PNG_IHDR_SIZE = 13;

constexpr uint8_t PNG_METHOD_DEFLATE = 0;  // the only compression method

enum png_color_type : uint8_t {
  PNG_COLOR_GREY = 0,
  PNG_COLOR_RGB = 2,
  PNG_COLOR_PALETTE = 3,
  PNG_COLOR_GREY_ALPHA = 4,
  PNG_COLOR_RGBA = 6,
};

// The fields of IHDR that have more than one legal value.
struct png_header {
  int32_t width = 0;
  int32_t height = 0;
  int32_t bit_depth = 0;
  png_color_type color_type = PNG_COLOR_GREY;
  bool interlaced = false;
};

constexpr bool png_is_bit_depth(int32_t depth) {
  return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
}

constexpr bool png_header_is_valid(const png_header& header) {
  if (header.width <= 0 || header.height <= 0 || !png_is_bit_depth(header.bit_depth)) return false;
  switch (header.color_type) {
    case PNG_COLOR_GREY: return true;
    case PNG_COLOR_PALETTE: return header.bit_depth <= 8;
    case PNG_COLOR_RGB:
    case PNG_COLOR_GREY_ALPHA:
    case PNG_COLOR_RGBA: return header.bit_depth >= 8;
  }
  return false;
}

constexpr int32_t png_channels(png_color_type color_type) {
  switch (color_type) {
    case PNG_COLOR_GREY_ALPHA: return 2;
    case PNG_COLOR_RGB: return 3;
    case PNG_COLOR_RGBA: return 4;
    default: return 1;
  }
}

// The samples that name a colour in tRNS and bKGD: those of a pixel, without alpha.
constexpr int32_t png_color_samples(png_color_type color_type) {
  return png_channels(color_type) < 3 ? 1 : 3;
}

constexpr int32_t png_bits_per_pixel(const png_header& header) {
  return header.bit_depth * png_channels(header.color_type);
}

// The bytes of a row of that many pixels, without its filter type.
constexpr int64_t png_row_bytes(const png_header& header, int32_t pixels) {
  return (int64_t{pixels} * png_bits_per_pixel(header) + 7) / 8;
}
