/*
 * Maps samples through one table per destination channel. The entry point checks the shapes, then
 * channel counts and sample types are turned into template constants, so that the loops over
 * pixels make no such choice. Whole-byte sources are looked up sample by sample, while 1-bit
 * sources are expanded four pixels at a time from patterns built once per call.
 */
#include "imaging/lookup.h"

#include <cstring>
#include <limits>
#include <type_traits>

#include "imaging/element_types.h"

namespace {

// Returns visit(Channels) with the count as a constant, so that the loop over a pixel's channels unrolls.
pxcr_status with_channel_count(int32_t channels, auto visit) {
  switch (channels) {
    case 1: return visit(std::integral_constant<int, 1>{});
    case 2: return visit(std::integral_constant<int, 2>{});
    case 3: return visit(std::integral_constant<int, 3>{});
    case 4: return visit(std::integral_constant<int, 4>{});
    default: return PXCR_FAILED;
  }
}

// Entries are moved as bytes, whatever their type. The tables come by value so that they stay in registers.
template <typename Index, size_t EntrySize, int Channels, int SourceChannels>
pxcr_status lookup_samples(pxcr_image* dst, const pxcr_image* src, pxcr_lut_tables tables) {
  const int64_t width = src->width;
  for (int32_t y = 0; y < src->height; ++y) {
    uint8_t* out = pxcr_image_row(dst, y);
    const uint8_t* in = pxcr_image_row(src, y);  // read through pxcr_load: the data need not be aligned
    for (int64_t x = 0; x < width; ++x) {
      for (int c = 0; c < Channels; ++c, out += EntrySize) {
        // With one source channel the remainder is 0, so every destination channel reads the same
        // sample; otherwise it is c itself.
        const int64_t index = pxcr_load<Index>(in, x * SourceChannels + c % SourceChannels);
        // Moves the lowest value to entry 0: for S16, -32768 gives 0 and 0 gives 32768. The 64-bit
        // index keeps this from overflowing for S32.
        const size_t entry = index - std::numeric_limits<Index>::min();
        std::memcpy(out, static_cast<const uint8_t*>(tables[c]) + entry * EntrySize, EntrySize);
      }
    }
  }
  return PXCR_OK;
}

// Four pixels at a time, from the sixteen patterns that a nibble can give.
template <int Channels>
pxcr_status lookup_bits(pxcr_image* dst, const pxcr_image* src, const pxcr_lut_tables& tables) {
  uint8_t patterns[16][4][Channels];
  for (int nibble = 0; nibble < 16; ++nibble) {
    for (int pixel = 0; pixel < 4; ++pixel) {
      for (int c = 0; c < Channels; ++c) {
        // Pixel 0 is the nibble's top bit, so nibble 10 takes entries 1, 0, 1, 0.
        patterns[nibble][pixel][c] = static_cast<const uint8_t*>(tables[c])[nibble >> (3 - pixel) & 1];
      }
    }
  }

  // Positions count bits from the start of the row's first byte, so they include the bit offset.
  const int64_t end = int64_t{src->bitoffset} + src->width;
  for (int32_t y = 0; y < src->height; ++y) {
    uint8_t* out = pxcr_image_row(dst, y);
    const uint8_t* bits = pxcr_image_row(src, y);
    int64_t x = src->bitoffset;
    const auto put = [&](int nibble, int pixels) {
      std::memcpy(out, patterns[nibble], pixels * Channels);
      out += pixels * Channels;
    };
    // Single pixels lead up to a nibble boundary; the shift by 3 puts the bit where pattern pixel
    // 0 looks. Offset 3 and width 10 give one single, nibbles at 4 and 8, and a single at 12.
    for (; x < end && x % 4 != 0; ++x) put(pxcr_bit_at(bits, x) << 3, 1);
    // The shift is 4 for the high nibble, where x % 8 is 0, and 0 for the low one.
    for (; x + 4 <= end; x += 4) put(bits[x >> 3] >> (~x & 4) & 15, 4);
    for (; x < end; ++x) put(pxcr_bit_at(bits, x) << 3, 1);
  }
  return PXCR_OK;
}

template <int Channels, int SourceChannels>
pxcr_status lookup_by_type(pxcr_image* dst, const pxcr_image* src, const pxcr_lut_tables& tables) {
  if (src->type == PXCR_TYPE_BIT) {
    if (SourceChannels != 1 || dst->type != PXCR_TYPE_U8) return PXCR_FAILED;
    return lookup_bits<Channels>(dst, src, tables);
  }
  return pxcr_with_sample_type(src->type, [&]<typename Index>(Index) {
    // Only the size of the entry type matters, as entries are copied and not interpreted.
    return pxcr_with_sample_type(dst->type, [&]<typename Entry>(Entry) {
      // Floating-point sources cannot index a table, so they fail here and lookup_samples is never
      // instantiated for them.
      if constexpr (std::is_integral_v<Index>) {
        return lookup_samples<Index, sizeof(Entry), Channels, SourceChannels>(dst, src, tables);
      } else {
        return PXCR_FAILED;
      }
    });
  });
}

}  // namespace

pxcr_status pxcr_image_lookup(pxcr_image* dst, const pxcr_image* src, const pxcr_lut_tables& tables) {
  if (!dst || !src) return PXCR_NULL_ARG;
  if (!pxcr_image_same_size(dst, src)) return PXCR_FAILED;
  // Ensures that the two cases chosen below, one source channel or as many as the destination has,
  // are the only ones.
  if (src->channels != 1 && src->channels != dst->channels) return PXCR_FAILED;

  return with_channel_count(dst->channels, [&]<int Channels>(std::integral_constant<int, Channels>) {
    return src->channels == 1 ? lookup_by_type<Channels, 1>(dst, src, tables)
                              : lookup_by_type<Channels, Channels>(dst, src, tables);
  });
}
