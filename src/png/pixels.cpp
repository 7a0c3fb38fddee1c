/*
 * Copies rows of pixels between two column lattices, and widens packed samples to a byte each.
 * png_move_pixels takes one of three paths: a per-pixel mover from mover_for when either side
 * skips or shifts columns, a byte swap for whole 16-bit rows, and a plain memcpy for the rest.
 * png_unpack_samples stands apart and works on whole source bytes. Sizes are not checked here, so
 * both buffers must have the room.
 */
#include "png/pixels.h"

#include <bit>
#include <cstring>

namespace {

using mover = void (*)(uint8_t* dst, png_lattice to, const uint8_t* src, png_lattice from, int32_t count);

// A swap undoes itself, so one routine serves both directions: on a little-endian machine the
// bytes 12 34 leave as 34 12. Going through memcpy allows samples at odd addresses.
PXCR_INLINE void move_sample16(uint8_t* dst, const uint8_t* src) {
  uint16_t sample;
  std::memcpy(&sample, src, sizeof sample);
  if constexpr (std::endian::native == std::endian::little) sample = std::rotl(sample, 8);
  std::memcpy(dst, &sample, sizeof sample);
}

PXCR_INLINE void move_samples16(uint8_t* __restrict dst, const uint8_t* __restrict src, int64_t bytes) {
  for (int64_t i = 0; i < bytes; i += 2) move_sample16(dst + i, src + i);
}

template <int SampleBytes, int Channels>
void move_bytes(uint8_t* dst, png_lattice to, const uint8_t* src, png_lattice from, int32_t count) {
  constexpr ptrdiff_t size = SampleBytes * Channels;
  for (int32_t i = 0; i < count; ++i) {
    if constexpr (SampleBytes == 2) {
      move_samples16(dst + to.at(i) * size, src + from.at(i) * size, size);
    } else {
      std::memcpy(dst + to.at(i) * size, src + from.at(i) * size, size);
    }
  }
}

template <int Bits>
void move_bits(uint8_t* dst, png_lattice to, const uint8_t* src, png_lattice from, int32_t count) {
  constexpr unsigned per_byte = 8 / Bits;
  constexpr unsigned mask = (1 << Bits) - 1;
  // With 2 bits, column 5 is the second sample of byte 1, and its shift is (4 - 1 - 1) * 2 = 4.
  const auto shift = [](uint32_t x) { return (per_byte - 1 - x % per_byte) * Bits; };
  // Unsigned, because a bit offset can take a column past 2^31 - 1.
  uint32_t dst_x = to.start;
  uint32_t src_x = from.start;
  for (int32_t i = 0; i < count; ++i, dst_x += to.step, src_x += from.step) {
    const unsigned value = src[src_x / per_byte] >> shift(src_x) & mask;
    uint8_t& byte = dst[dst_x / per_byte];
    // Replaces this pixel's bits alone, since its neighbours in the byte may belong to other
    // passes.
    byte = (byte & ~(mask << shift(dst_x))) | value << shift(dst_x);
  }
}

template <int SampleBytes>
constexpr mover byte_movers[] = {move_bytes<SampleBytes, 1>, move_bytes<SampleBytes, 2>,
                                 move_bytes<SampleBytes, 3>, move_bytes<SampleBytes, 4>};

// Depths below 8 ignore the channel count, as a valid header allows them only with one channel.
mover mover_for(png_pixel_layout layout) {
  switch (layout.sample_bits) {
    case 1: return move_bits<1>;
    case 2: return move_bits<2>;
    case 4: return move_bits<4>;
    case 8: return byte_movers<1>[layout.channels - 1];
    default: return byte_movers<2>[layout.channels - 1];
  }
}

bool is_whole_row(png_lattice columns) { return columns.start == 0 && columns.step == 1; }

template <int Bits>
PXCR_INLINE void unpack(uint8_t* __restrict dst, const uint8_t* __restrict src, int64_t bytes, bool grey) {
  constexpr int per_byte = 8 / Bits;
  constexpr int mask = (1 << Bits) - 1;
  // Both masks divide 255, so the top grey level lands on it exactly: 3 * 85 and 15 * 17.
  const uint8_t scale = grey ? 255 / mask : 1;
  for (int64_t i = 0; i < bytes; ++i) {
    for (int k = 0; k < per_byte; ++k) {
      dst[i * per_byte + k] = (src[i] >> (8 - Bits - k * Bits) & mask) * scale;
    }
  }
}

}  // namespace

void png_move_pixels(uint8_t* dst, png_lattice dst_columns, const uint8_t* src, png_lattice src_columns,
                     int32_t count, png_pixel_layout layout) {
  // Rounded up to whole bytes: 10 one-bit pixels give (10 + 7) / 8 = 2.
  const int64_t bytes = (int64_t{count} * layout.channels * layout.sample_bits + 7) / 8;
  if (!is_whole_row(dst_columns) || !is_whole_row(src_columns)) {
    mover_for(layout)(dst, dst_columns, src, src_columns, count);
  } else if (layout.sample_bits == 16) {
    PXCR_VECTORISED(move_samples16(dst, src, bytes));
  } else {
    std::memcpy(dst, src, bytes);
  }
}

void png_unpack_samples(uint8_t* dst, const uint8_t* src, int32_t bytes, int32_t sample_bits, bool grey) {
  PXCR_VECTORISED(sample_bits == 2 ? unpack<2>(dst, src, bytes, grey) : unpack<4>(dst, src, bytes, grey));
}
