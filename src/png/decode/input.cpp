/*
 * Pulls bytes from the stream's read callback and tracks the current chunk in png_dec_input. After
 * the signature, each chunk takes png_dec_start_chunk(), then png_dec_read() as needed, then
 * png_dec_finish_chunk(), which must consume the rest and the CRC for the next head to be found.
 */
#include "png/decode/input.h"

#include <algorithm>
#include <array>

#include "png/zlib_streams.h"

namespace {

bool read_exactly(const png_stream* stream, std::span<uint8_t> buffer) {
  // A short delivery is no failure; the rest is asked for again.
  while (!buffer.empty()) {
    const auto wanted = static_cast<int32_t>(buffer.size());
    const int32_t delivered = stream->read(buffer.data(), 1, wanted, stream->io);
    if (delivered <= 0 || delivered > wanted) return false;
    buffer = buffer.subspan(delivered);
  }
  return true;
}

}  // namespace

bool png_dec_read_signature(png_dec_input& in) {
  std::array<uint8_t, PNG_SIGNATURE.size()> signature;
  return read_exactly(in.stream, signature) && signature == PNG_SIGNATURE;
}

bool png_dec_start_chunk(png_dec_input& in) {
  std::array<uint8_t, PNG_CHUNK_HEAD_SIZE> head;
  if (!read_exactly(in.stream, head)) return false;
  const uint32_t length = png_load_number(&head[0], 4);
  if (length > INT32_MAX) return false;
  in.left = static_cast<int32_t>(length);
  in.chunk_type = png_load_number(&head[4], 4);
  // The CRC covers the type but not the length.
  in.crc = png_crc_update(0, std::span(head).last(4));
  return true;
}

bool png_dec_read(png_dec_input& in, std::span<uint8_t> buffer) {
  if (std::ssize(buffer) > in.left || !read_exactly(in.stream, buffer)) return false;
  in.left -= std::ssize(buffer);
  in.crc = png_crc_update(in.crc, buffer);
  return true;
}

bool png_dec_finish_chunk(png_dec_input& in) {
  std::array<uint8_t, 1024> skipped;
  while (in.left > 0) {
    // Skipped bytes still count in the CRC; 2500 of them take reads of 1024, 1024 and 452.
    if (!png_dec_read(in, std::span(skipped).first(std::min<size_t>(in.left, skipped.size())))) return false;
  }
  std::array<uint8_t, PNG_CHUNK_CRC_SIZE> crc;
  return read_exactly(in.stream, crc) && png_load_number(crc.data(), crc.size()) == in.crc;
}
