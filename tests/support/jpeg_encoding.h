// This library's JPEG encoder into bytes in memory.
#pragma once

#include <utility>

#include "jpeg/jpeg.h"
#include "support/files.h"
#include "support/memory_stream.h"

// The values for the setters; these are the encoder's own defaults.
struct jpeg_settings {
  int32_t mode = JPEG_MODE_DCT;
  int32_t rate = JPEG_RATE_420;
  int32_t quality = 75;
  int32_t depth = 0;
  int32_t predictor = 1;
  bool optimise = false;
  bool bare = false;  // without markers
  bool extend = false;
};

// Null if memory ran out.
inline jpeg_encoder_ptr new_jpeg_encoder(const jpeg_settings& settings = {}) {
  jpeg_encoder* encoder = nullptr;
  if (jpeg_encode_init(&encoder) != 0) return nullptr;
  jpeg_encode_set_mode(encoder, settings.mode);
  jpeg_encode_set_rate(encoder, settings.rate);
  jpeg_encode_set_quality(encoder, settings.quality);
  jpeg_encode_set_depth(encoder, settings.depth);
  jpeg_encode_set_predictor(encoder, settings.predictor);
  jpeg_encode_set_huffman(encoder, settings.optimise);
  jpeg_encode_set_stream(encoder, settings.bare);
  jpeg_encode_set_extend(encoder, settings.extend);
  return jpeg_encoder_ptr(encoder);
}

inline int32_t encode_jpeg_into(memory_stream& stream, const pxcr_image* image, jpeg_encoder* encoder) {
  const jpeg_stream_ops ops{&stream, nullptr, memory_stream::write, nullptr};
  return jpeg_encode(&ops, image, encoder);
}

// Empty when the encode fails.
inline byte_string encode_jpeg(const pxcr_image* image, const jpeg_settings& settings = {}) {
  const jpeg_encoder_ptr encoder = new_jpeg_encoder(settings);
  memory_stream stream;
  if (!encoder || encode_jpeg_into(stream, image, encoder.get()) != 0) return {};
  return std::move(stream.bytes);
}
