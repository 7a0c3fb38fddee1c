// zlib's streams as owners, on the library's heap.
#pragma once

#define ZLIB_CONST
#include <zlib.h>

#include <cstdint>
#include <span>

#include "imaging/imaging.h"

inline void* png_zlib_alloc(void*, uInt items, uInt size) {
  return pxcr_malloc(pxcr_checked_size(items, size));
}
inline void png_zlib_free(void*, void* block) { pxcr_free(block); }

// zlib points back at its record, so one stays where it was made. Ending one that never started is harmless.
template <int (*End)(z_streamp)>
struct png_zlib_stream {
  z_stream z{};

  png_zlib_stream() {
    z.zalloc = png_zlib_alloc;
    z.zfree = png_zlib_free;
  }
  png_zlib_stream(const png_zlib_stream&) = delete;
  png_zlib_stream& operator=(const png_zlib_stream&) = delete;
  ~png_zlib_stream() { End(&z); }

  void set_input(std::span<const uint8_t> bytes) {
    z.next_in = bytes.data();
    z.avail_in = bytes.size();
  }
  void set_output(std::span<uint8_t> bytes) {
    z.next_out = bytes.data();
    z.avail_out = bytes.size();
  }
};

using png_inflater = png_zlib_stream<inflateEnd>;
using png_deflater = png_zlib_stream<deflateEnd>;

// Continues a chunk's CRC, which starts from 0.
inline uint32_t png_crc_update(uint32_t crc, std::span<const uint8_t> bytes) {
  return bytes.empty() ? crc : crc32(crc, bytes.data(), bytes.size());  // zlib would start afresh on a null
}
