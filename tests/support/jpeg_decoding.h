// This library's JPEG decoder over bytes in memory.
#pragma once

#include "jpeg/jpeg.h"
#include "support/files.h"
#include "support/memory_stream.h"

// A decoder that has read its header; null if memory ran out. The stream moves `piece_limit` bytes a call.
struct jpeg_decoding {
  memory_stream stream;
  jpeg_stream_ops ops{&stream, memory_stream::read, nullptr, memory_stream::seek};
  jpeg_decoder_ptr decoder;

  explicit jpeg_decoding(const byte_string& file, int32_t piece_limit = INT32_MAX)
      : stream{file, piece_limit} {
    jpeg_decoder* made = nullptr;
    jpeg_decode_init(&made, &ops);
    decoder.reset(made);
  }
  jpeg_decoding(const jpeg_decoding&) = delete;

  pxcr_image_ptr decode(int32_t format = PXCR_FORMAT_AUTO, int32_t filter = 0) {
    if (!decoder) return nullptr;
    jpeg_decode_set_format(decoder.get(), format);
    jpeg_decode_set_filter(decoder.get(), filter);
    return pxcr_image_ptr(jpeg_decode(nullptr, decoder.get()));
  }
};

inline pxcr_image_ptr decode_jpeg(const byte_string& file, int32_t format = PXCR_FORMAT_AUTO,
                                  int32_t filter = 0) {
  return jpeg_decoding(file).decode(format, filter);
}
