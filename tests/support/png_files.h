// PNG files in memory: through this library's codec, and taken apart and put together chunk by chunk.
#pragma once

#include <zlib.h>

#include <algorithm>
#include <vector>

#include "png/png.h"
#include "support/memory_stream.h"
#include "support/peer_png.h"
#include "support/pictures.h"

inline png_stream_ptr png_stream_over(memory_stream& memory) {
  return png_stream_ptr(png_stream_create(memory_stream::read, memory_stream::write, nullptr, &memory));
}

// Null when the decode fails.
inline pxcr_image_ptr decode_png(memory_stream memory, bool unroll = true) {
  const png_stream_ptr stream = png_stream_over(memory);
  if (png_dec_set_unroll(stream.get(), unroll) != PNG_OK) return nullptr;
  return pxcr_image_ptr(png_dec_decode(nullptr, stream.get()));
}

// Encodes with whatever prepare(state) sets.
inline png_status encode_png(memory_stream& memory, const pxcr_image* image, png_interlace interlace,
                             auto prepare) {
  const png_stream_ptr stream = png_stream_over(memory);
  png_codec_state* state = stream ? png_enc_create(nullptr, stream.get()) : nullptr;
  prepare(state);
  return png_enc_encode(state, image, interlace);
}

// One sample to an element, from an image whose bytes may hold several of `depth` bits each.
inline pxcr_image_ptr unpacked_samples(const pxcr_image* image, int depth) {
  const auto sample = [&](int x, int y, int c) {
    if (depth >= 8 || image->type == PXCR_TYPE_BIT) return sample_at(image, x * image->channels + c, y);
    return pxcr_image_row(image, y)[x * depth / 8] >> (8 - depth - x * depth % 8) & ((1 << depth) - 1);
  };
  return make_picture(depth == 16 ? PXCR_TYPE_U16 : PXCR_TYPE_U8, image->channels, image->width,
                      image->height, sample);
}

inline void append_number(byte_string& bytes, uint32_t value) {
  bytes.resize(bytes.size() + 4);
  png_store_number(&bytes[bytes.size() - 4], 4, value);
}

// With the signature, and the right lengths and CRCs.
inline byte_string file_of_chunks(const std::vector<named_chunk>& chunks) {
  byte_string file(PNG_SIGNATURE.begin(), PNG_SIGNATURE.end());
  for (const named_chunk& chunk : chunks) {
    append_number(file, chunk.data.size());
    const size_t start = file.size();
    file.insert(file.end(), chunk.type.begin(), chunk.type.end());
    file.insert(file.end(), chunk.data.begin(), chunk.data.end());
    append_number(file, crc32(0, &file[start], file.size() - start));
  }
  return file;
}

// Checks nothing. A chunk that claims more than the file has left gets what there is.
inline std::vector<named_chunk> chunks_of_file(const byte_string& file) {
  std::vector<named_chunk> chunks;
  for (size_t at = PNG_SIGNATURE.size(); at + PNG_CHUNK_HEAD_SIZE <= file.size();) {
    const auto data = file.begin() + at + PNG_CHUNK_HEAD_SIZE;
    const size_t length = std::min<size_t>(png_load_number(&file[at], 4), file.end() - data);
    chunks.push_back({{data - 4, data}, {data, data + length}});
    at += PNG_CHUNK_HEAD_SIZE + length + PNG_CHUNK_CRC_SIZE;
  }
  return chunks;
}

inline byte_string deflated(const byte_string& plain) {
  uLongf size = compressBound(plain.size());
  byte_string bytes(size);
  compress(bytes.data(), &size, plain.data(), plain.size());
  bytes.resize(size);
  return bytes;
}

// As much as can be had of it, up to `limit` bytes.
inline byte_string inflated(const byte_string& compressed, size_t limit) {
  uLongf size = limit;
  byte_string bytes(size);
  uncompress(bytes.data(), &size, compressed.data(), compressed.size());
  bytes.resize(size);
  return bytes;
}
