/*
 * Buffers the encoded file in front of the stream's write callback and frames each chunk with its
 * length, type and CRC. Ordinary chunks are copied through the buffer in pieces. IDAT data is
 * instead produced in the buffer itself: png_enc_start_idat empties it and hands out the room
 * behind the chunk head, and png_enc_write_idat puts head and CRC around the data. Nothing may be
 * written between these two calls, as the head must land at the buffer's start.
 */
#include "png/encode/output.h"

#include <algorithm>
#include <cstring>

#include "png/zlib_streams.h"

namespace {

constexpr int32_t CHUNK_OVERHEAD = PNG_CHUNK_HEAD_SIZE + PNG_CHUNK_CRC_SIZE;
constexpr int32_t EVERYTHING_TAKEN = -1;

bool write_all(const png_stream* stream, std::span<const uint8_t> bytes) {
  while (!bytes.empty()) {
    const auto offered = static_cast<int32_t>(bytes.size());
    const int32_t taken = stream->write(bytes.data(), 1, offered, stream->io);
    if (taken == EVERYTHING_TAKEN) return true;
    // A callback that takes nothing counts as failed, or this loop would never end.
    if (taken <= 0 || taken > offered) return false;
    bytes = bytes.subspan(taken);
  }
  return true;
}

void put_bytes(png_enc_output& out, std::span<const uint8_t> bytes) {
  while (!bytes.empty()) {
    if (out.out_fill == out.out_buf.size()) png_enc_flush(out);
    const size_t piece = std::min<size_t>(bytes.size(), out.out_buf.size() - out.out_fill);
    std::memcpy(&out.out_buf[out.out_fill], bytes.data(), piece);
    out.out_fill += piece;
    bytes = bytes.subspan(piece);
  }
}

void png_enc_put_u32(png_enc_output& out, uint32_t value) {
  uint8_t bytes[4];
  png_store_number(bytes, sizeof bytes, value);
  put_bytes(out, bytes);
}

// The CRC covers type and data but not the length.
uint32_t chunk_crc(png_chunk_type type, std::span<const uint8_t> data) {
  uint8_t letters[4];
  png_store_number(letters, sizeof letters, type);
  return png_crc_update(png_crc_update(0, letters), data);
}

std::span<uint8_t> idat_room(const png_enc_output& out) {
  return std::span(out.out_buf).subspan(PNG_CHUNK_HEAD_SIZE, out.out_buf.size() - CHUNK_OVERHEAD);
}

}  // namespace

png_enc_output png_enc_output_new(const png_stream* stream, int32_t idat_size) {
  return {stream, heap_array_new<uint8_t>(std::min(idat_size, INT32_MAX - CHUNK_OVERHEAD) + CHUNK_OVERHEAD)};
}

bool png_enc_flush(png_enc_output& out) {
  out.failed = out.failed || !write_all(out.stream, std::span(out.out_buf).first(out.out_fill));
  // Emptied even after a failure, or put_bytes would loop forever on a full buffer.
  out.out_fill = 0;
  return !out.failed;
}

void png_enc_write_signature(png_enc_output& out) { put_bytes(out, PNG_SIGNATURE); }

void png_enc_write_chunk(png_enc_output& out, png_chunk_type type, std::span<const uint8_t> data) {
  png_enc_put_u32(out, data.size());
  png_enc_put_u32(out, type);
  put_bytes(out, data);
  png_enc_put_u32(out, chunk_crc(type, data));
}

std::span<uint8_t> png_enc_start_idat(png_enc_output& out) {
  png_enc_flush(out);
  return idat_room(out);
}

void png_enc_write_idat(png_enc_output& out, int32_t size) {
  png_enc_put_u32(out, size);
  png_enc_put_u32(out, PNG_TYPE_IDAT);
  // The data already lies behind the head, so the fill level just steps over it.
  out.out_fill += size;
  png_enc_put_u32(out, chunk_crc(PNG_TYPE_IDAT, idat_room(out).first(size)));
}
