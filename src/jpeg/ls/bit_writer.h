// Writes the bits of a JPEG-LS scan. After a byte 0xFF the next one starts with a stuffed 0 bit (T.87 A.1).
#pragma once

#include <cstdint>

#include "imaging/imaging.h"
#include "jpeg/big_endian.h"

// Whole words are stored, so `out` needs 8 bytes of room beyond those that are completed.
struct jpegls_writer {
  uint8_t* out = nullptr;
  uint64_t pending = 0;  // the low `count` bits wait for their byte to fill; those above them are stale
  uint32_t count = 0;    // at most 7 between calls
};

// A stuffed bit is just one more pending bit, in the place of the last bit of the 0xFF.
PXCR_INLINE void jpegls_emit_with_stuffing(jpegls_writer& writer) {
  while (writer.count >= 8) {
    writer.count -= 8;
    const auto byte = static_cast<uint8_t>(writer.pending >> writer.count);
    *writer.out++ = byte;
    if (byte == 0xFF) writer.pending &= ~(uint64_t{1} << writer.count++);
  }
}

// 1 to 57 bits.
PXCR_INLINE void jpegls_put_bits(jpegls_writer& writer, uint64_t value, uint32_t length) {
  writer.pending = writer.pending << length | value;
  writer.count += length;
  const uint64_t word = writer.pending << (64 - writer.count);
  if (jpeg_has_ff_byte(word)) [[unlikely]]
    return jpegls_emit_with_stuffing(writer);
  jpeg_store_be64(writer.out, word);
  writer.out += writer.count / 8;
  writer.count %= 8;
}

// Fills the last byte with zeros. A final 0xFF has left its stuffed bit pending, so a byte follows it.
inline void jpegls_enc_flush(jpegls_writer& writer) {
  if (writer.count > 0) jpegls_put_bits(writer, 0, 8 - writer.count);
}
