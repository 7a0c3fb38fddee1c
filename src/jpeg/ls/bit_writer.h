// Writes the bits of a JPEG-LS scan. After a byte 0xFF the next one starts with a stuffed 0 bit (T.87 A.1).
#pragma once

#include <cstdint>

#include "imaging/imaging.h"
#include "jpeg/big_endian.h"

// Every call stores a whole word, so `out` needs 8 bytes of room beyond those that it completes.
struct jpegls_writer {
  uint8_t* out = nullptr;
  uint64_t pending = 0;  // the low `count` bits wait for their byte to fill; those above them are stale
  uint32_t count = 0;    // at most 7 between calls

  // 1 to 57 bits.
  PXCR_INLINE void put(uint64_t value, uint32_t length) {
    pending = pending << length | value;
    count += length;
    const uint64_t word = pending << (64 - count);
    if (jpeg_has_ff_byte(word)) [[unlikely]]
      return emit_with_stuffing();
    jpeg_store_be64(out, word);
    out += count / 8;
    count %= 8;
  }

  PXCR_INLINE void emit_with_stuffing() {
    while (count >= 8) {
      count -= 8;
      const auto byte = static_cast<uint8_t>(pending >> count);
      *out++ = byte;
      if (byte == 0xFF) pending &= ~(uint64_t{1} << count++);
    }
  }

  // Fills the last byte with zeros. A final 0xFF has left its stuffed bit pending, so a byte follows it.
  void pad() {
    if (count > 0) put(0, 8 - count);
  }
};
