// This library's JPEG encoder over bytes in memory.
#pragma once

#include "jpeg/jpeg.h"
#include "support/files.h"
#include "support/memory_stream.h"

// The defaults are the encoder's own.
struct jpeg_settings {
  jpeg_mode mode = JPEG_MODE_DCT;
  jpeg_rate rate = JPEG_RATE_420;
  int quality = 75;
  int depth = 0;
  int predictor = 1;
  bool optimise = false;
};

// The file; empty if the encode failed.
inline byte_string encode_jpeg(const pxcr_image* image, const jpeg_settings& settings = {}) {
  jpeg_encoder* encoder = nullptr;
  if (jpeg_encode_init(&encoder) != 0) return {};
  const jpeg_encoder_ptr owner(encoder);
  jpeg_encode_set_rate(encoder, settings.rate);
  jpeg_encode_set_mode(encoder, settings.mode);
  jpeg_encode_set_quality(encoder, settings.quality);
  jpeg_encode_set_depth(encoder, settings.depth);
  jpeg_encode_set_predictor(encoder, settings.predictor);
  jpeg_encode_set_huffman(encoder, settings.optimise);
  memory_stream stream;
  const jpeg_stream_ops ops{.handle = &stream, .write = memory_stream::write};
  return jpeg_encode(&ops, image, encoder) == 0 ? std::move(stream.bytes) : byte_string{};
}
