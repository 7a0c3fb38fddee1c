// The AC scans of a progressive frame, block by block (T.81 G.1.2.2 and G.1.2.3).
//
// A refinement scan interleaves new coefficients with a correction bit for each old one. Instead of walking
// the block to tell them apart, it works on the block's mask of old coefficients: a run of zeros is a few bit
// operations, the corrections that it passes are read at once, and all are applied at the end of the block.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>

#include "imaging/imaging.h"
#include "jpeg/decode/huffman.h"
#include "jpeg/decode/progressive.h"

struct jpeg_ac_scan {
  const jpeg_huff_dec_table& table;
  uint32_t ss, se;  // the band, within 1 to 63
  uint32_t al;
  uint32_t eobrun = 0;  // the coming blocks that get no new coefficient
};

// The blocks that an end-of-band symbol covers, the current one included.
PXCR_INLINE uint32_t jpeg_dec_read_eobrun(jpeg_bits& bits, uint32_t run) {
  jpeg_bits_load(bits);
  return (1 << run) + jpeg_bits_take(bits, run);
}

PXCR_INLINE void jpeg_dec_ac_first(jpeg_coded_block& block, jpeg_bits& bits, jpeg_ac_scan& scan) {
  if (scan.eobrun > 0) {
    --scan.eobrun;
    return;
  }
  uint64_t added = 0;
  for (size_t z = scan.ss; z <= scan.se; ++z) {
    jpeg_bits_load(bits);
    const jpeg_huff_value found = jpeg_huff_decode_value(bits, scan.table);
    z += found.run;
    if (found.value != 0) [[likely]] {
      block.coef[JPEG_ZIGZAG[z]] = found.value << scan.al;
      added |= uint64_t{1} << std::min<size_t>(z, JPEG_BLOCK_SIZE - 1);
    } else if (found.run != JPEG_LONGEST_RUN) {
      scan.eobrun = jpeg_dec_read_eobrun(bits, found.run) - 1;
      break;
    }
  }
  block.nonzero |= added;
}

// Clears the lowest `count` of the bits that are set. Counts are small and erratic, so the first few take no
// branch.
PXCR_INLINE uint64_t jpeg_drop_lowest_bits(uint64_t set, uint32_t count) {
  constexpr uint32_t unconditional = 3;
  for (uint32_t i = 0; i < unconditional; ++i) set &= set - (i < count);
  for (uint32_t i = unconditional; i < count; ++i) set &= set - 1;
  return set;
}

// Appends `count` bits, up to 63, to `corrections`. At least 32 must be loaded.
PXCR_INLINE void jpeg_dec_read_corrections(uint64_t& corrections, jpeg_bits& bits, uint32_t count) {
  if (count > 32) [[unlikely]] {
    corrections = corrections << 32 | jpeg_bits_take(bits, 32);
    count -= 32;
    jpeg_bits_load(bits);
  }
  corrections = corrections << count | jpeg_bits_take(bits, count);
}

// Moves the coefficients in `old` away from zero by `step`, each if its correction bit says so. The last
// coefficient has the lowest bit.
PXCR_INLINE void jpeg_dec_apply_corrections(pxcr_coef_block& block, uint64_t old, uint64_t corrections,
                                            int32_t step) {
  corrections <<= (64 - std::popcount(old)) % 64;
  // The bits are erratic, so masks stand in for branches. A coefficient with the bit `step` stays as it is.
  for (; corrections != 0; old &= old - 1, corrections <<= 1) {
    int16_t& coefficient = block[JPEG_ZIGZAG[std::countr_zero(old)]];
    const int32_t growth = -static_cast<int32_t>(corrections >> 63) & step & ~coefficient;
    const int32_t sign = coefficient >> 15;
    coefficient += (growth ^ sign) - sign;
  }
}

PXCR_INLINE void jpeg_dec_ac_refine(jpeg_coded_block& block, jpeg_bits& bits, jpeg_ac_scan& scan) {
  const uint64_t band = (UINT64_MAX << scan.ss) & (UINT64_MAX >> (63 - scan.se));
  const int32_t step = 1 << scan.al;
  const uint64_t old = block.nonzero & band;
  // What lies ahead in the band.
  uint64_t old_ahead = old;
  uint64_t zeros_ahead = band & ~old;
  uint64_t corrections = 0;
  uint64_t added = 0;

  while (scan.eobrun == 0 && (old_ahead | zeros_ahead) != 0) {
    jpeg_bits_load(bits);
    const uint32_t symbol = jpeg_huff_decode_symbol(bits, scan.table);
    const uint32_t run = symbol >> 4;
    int32_t value = 0;
    if (symbol & 15) [[likely]] {
      value = jpeg_bits_take(bits, 1) ? step : -step;
    } else if (run != JPEG_LONGEST_RUN) {
      scan.eobrun = jpeg_dec_read_eobrun(bits, run);
      break;
    }

    zeros_ahead = jpeg_drop_lowest_bits(zeros_ahead, run);
    const uint64_t target = zeros_ahead & -zeros_ahead;  // none if damage has run past the band
    const uint64_t passed = old_ahead & (target - 1);
    jpeg_dec_read_corrections(corrections, bits, std::popcount(passed));
    old_ahead ^= passed;
    zeros_ahead ^= target;
    if (value != 0 && target != 0) [[likely]] {
      block.coef[JPEG_ZIGZAG[std::countr_zero(target)]] = value;
      added |= target;
    }
  }
  if (scan.eobrun > 0) {
    --scan.eobrun;
    jpeg_bits_load(bits);
    jpeg_dec_read_corrections(corrections, bits, std::popcount(old_ahead));
  }
  jpeg_dec_apply_corrections(block.coef, old, corrections, step);
  block.nonzero |= added;
}
