// The marker codes of T.81 table B.1 and T.87 table C.1: the byte that follows 0xFF.
#pragma once

#include <cstdint>

constexpr uint8_t JPEG_MARKER_PREFIX = 0xFF;

// After a 0xFF, anything lower is data: a stuffed zero, or in JPEG-LS a byte with a stuffed bit.
constexpr uint8_t JPEG_LOWEST_MARKER = 0x80;

enum jpeg_marker : uint8_t {
  JPEG_SOF0 = 0xC0,  // baseline
  JPEG_SOF1 = 0xC1,  // extended sequential
  JPEG_SOF2 = 0xC2,  // progressive
  JPEG_SOF3 = 0xC3,  // lossless
  JPEG_DHT = 0xC4,
  JPEG_RST0 = 0xD0,
  JPEG_RST7 = 0xD7,
  JPEG_SOI = 0xD8,
  JPEG_EOI = 0xD9,
  JPEG_SOS = 0xDA,
  JPEG_DQT = 0xDB,
  JPEG_DRI = 0xDD,
  JPEG_APP0 = 0xE0,
  JPEG_APP8 = 0xE8,
  JPEG_APP14 = 0xEE,
  JPEG_SOF55 = 0xF7,  // JPEG-LS
  JPEG_LSE = 0xF8,
};

constexpr bool jpeg_is_restart_marker(int32_t code) { return code >= JPEG_RST0 && code <= JPEG_RST7; }
