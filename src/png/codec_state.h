// What a stream handle keeps between calls. Buffers and zlib streams live only as long as a decode or encode.
#pragma once

#include <cstdint>
#include <variant>

#include "png/png.h"

struct png_dec_state {
  png_header header{};
  bool unroll_off = false;
  bool decoded = false;
  pxcr_image* image = nullptr;  // bound last; never owned
  png_chunk_list chunks{};
  const png_chunk_record* cursor = nullptr;  // found last
};

struct png_enc_state {
  int32_t level = -1;  // zlib's own default
  int32_t window_bits = 15;
  int32_t memory_level = 8;
  int32_t strategy = 1;  // filtered
  int32_t idat_size = 65536 - PNG_CHUNK_HEAD_SIZE - PNG_CHUNK_CRC_SIZE;
  int32_t bit_depth = 0;  // that of the image's type
  png_chunk_list chunks{};
};

enum png_codec_kind { PNG_CODEC_DECODER, PNG_CODEC_ENCODER };

struct png_codec_state {
  png_stream* stream = nullptr;
  std::variant<png_dec_state, png_enc_state> codec{};  // indexed by png_codec_kind
};

// Null unless the handle has a decoder attached.
inline png_dec_state* png_decoder_of(const png_stream* stream) {
  return stream && stream->state ? std::get_if<PNG_CODEC_DECODER>(&stream->state->codec) : nullptr;
}

// Null unless the state, which may be const, is an encoder's.
auto* png_encoder_of(auto* state) { return state ? std::get_if<PNG_CODEC_ENCODER>(&state->codec) : nullptr; }

// Hands the state over to the stream, in place of any that it had.
void png_stream_attach(png_stream* stream, png_codec_state* state);
