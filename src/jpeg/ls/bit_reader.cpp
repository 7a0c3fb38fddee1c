#include "jpeg/ls/bit_reader.h"

#include <cstring>

#include "jpeg/ls/model.h"
#include "jpeg/markers.h"

namespace {

constexpr size_t WORD = sizeof(uint64_t);

// 1 to 56 bits. The bits that follow them in their last byte are left 0, ready for the next call.
void append(jpegls_reader& reader, uint64_t value, size_t length) {
  uint8_t* last = &reader.buffer[reader.end / 8];
  jpeg_store_be64(last, uint64_t{*last} << 56 | value << (64 - length - reader.end % 8));
  reader.end += length;
}

// The byte after a 0xFF holds a stuffed 0 and seven bits of data, or else it is a marker's code (T.87 A.1).
void unstuff_next(jpegls_reader& reader, jpeg_stream_buf& stream) {
  if (stream.end - stream.pos >= static_cast<int32_t>(WORD)) {
    const uint64_t word = jpeg_load_be64(stream.buf + stream.pos);
    if (!jpeg_has_ff_byte(word)) {
      stream.pos += WORD - 1;
      return append(reader, word >> 8, 56);
    }
  }
  jpeg_stream_gather(stream, 2);
  const uint8_t* in = stream.buf + stream.pos;
  if (in[0] != JPEG_MARKER_PREFIX) {
    append(reader, in[0], 8);
    stream.pos += 1;
  } else if (in[1] < JPEG_LOWEST_MARKER) {
    append(reader, in[0] << 7 | in[1], 15);
    stream.pos += 2;
  } else {
    reader.at_marker = true;
  }
}

void drop_bytes_read(jpegls_reader& reader) {
  const size_t read = reader.bits.position / 8;
  std::memmove(reader.buffer.data(), &reader.buffer[read], reader.end / 8 - read + 1);
  reader.bits.position -= 8 * read;
  reader.end -= 8 * read;
}

}  // namespace

bool jpegls_reader_create(jpegls_reader& reader, int32_t line_samples) {
  reader.line_bytes = static_cast<size_t>(line_samples) * JPEGLS_MAX_SAMPLE_BITS / 8;
  // Two lines of data and one of zeros, and the words that reach beyond each.
  reader.buffer = heap_array_zeroed<uint8_t>(3 * (reader.line_bytes + WORD));
  reader.bits.data = reader.buffer.data();
  return reader.bits.data != nullptr;
}

void jpegls_reader_restart(jpegls_reader& reader) {
  reader.bits.position = 0;
  reader.end = 0;
  reader.buffer[0] = 0;
  reader.at_marker = false;
}

bool jpegls_dec_fill(jpegls_reader& reader, jpeg_stream_buf& stream) {
  const size_t line_bits = 8 * reader.line_bytes;
  if (!reader.at_marker && reader.end - reader.bits.position < line_bits) {
    drop_bytes_read(reader);
    while (reader.end < 2 * line_bits && !reader.at_marker) unstuff_next(reader, stream);
    if (reader.at_marker) std::memset(&reader.buffer[reader.end / 8 + 1], 0, reader.line_bytes + WORD);
  }
  return reader.bits.position < reader.end;
}

// An encoder fills the last byte with 0 bits (T.87 A.1).
bool jpegls_reader_ended_at_marker(jpegls_reader& reader, jpeg_stream_buf& stream) {
  jpegls_dec_fill(reader, stream);
  if (!reader.at_marker || reader.bits.position > reader.end) return false;
  const size_t left = reader.end - reader.bits.position;
  return left < 8 && (left == 0 || jpegls_bits_peek(reader.bits) >> (64 - left) == 0);
}
