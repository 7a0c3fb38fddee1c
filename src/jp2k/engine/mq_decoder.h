// The MQ arithmetic decoder (T.800 C.3).
//
// A symbol takes no branch but the one for a refill, which comes once in 48 bits. The record is small enough
// to live in registers: a pass works on a local copy.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <span>

#include "imaging/imaging.h"
#include "jp2k/engine/mq_states.h"

// The top 16 bits of `a` and `c` are the standard's A and Chigh. Between symbols, the `ct` bits below Chigh
// are code bits read ahead, and the rest of `c` is zero.
struct jpc_mq_decoder {
  uint64_t a;
  uint64_t c;
  int32_t ct;
  bool after_ff;  // the last byte taken was 0xFF
  const uint8_t* next;
  const uint8_t* end;
};

constexpr int JPC_MQ_LOOK_AHEAD = 48;

// The byte after an 0xFF has seven code bits and a carry. A marker, like the end of the data, feeds 1-bits.
PXCR_INLINE void jpc_mq_decoder_next_byte(jpc_mq_decoder& mq) {
  constexpr uint8_t FIRST_MARKER = 0x90;
  const uint8_t byte = mq.next < mq.end ? *mq.next++ : 0xFF;
  const bool marker = mq.after_ff && byte >= FIRST_MARKER;
  mq.ct += mq.after_ff && !marker ? 7 : 8;
  mq.c += uint64_t{marker ? uint8_t{0xFF} : byte} << (JPC_MQ_LOOK_AHEAD - mq.ct);
  mq.after_ff = byte == 0xFF;
}

// For a negative `ct`. Takes six bytes at once where no 0xFF is near.
PXCR_INLINE void jpc_mq_decoder_refill(jpc_mq_decoder& mq) {
  if (mq.end - mq.next >= 8 && !mq.after_ff) [[likely]] {
    constexpr uint64_t EACH_BYTE = 0x0101010101010101;
    uint64_t word;
    std::memcpy(&word, mq.next, sizeof word);
    if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
    word >>= 64 - JPC_MQ_LOOK_AHEAD;
    const bool has_ff = (~word - EACH_BYTE) & word & EACH_BYTE << 7;
    if (!has_ff) [[likely]] {
      mq.c += word << -mq.ct;
      mq.ct += JPC_MQ_LOOK_AHEAD;
      mq.next += JPC_MQ_LOOK_AHEAD / 8;
      return;
    }
  }
  while (mq.ct <= JPC_MQ_LOOK_AHEAD - 16) jpc_mq_decoder_next_byte(mq);
}

inline jpc_mq_decoder jpc_mq_decoder_start(std::span<const uint8_t> segment) {
  jpc_mq_decoder mq = {JPC_MQ_MIN_INTERVAL, 0, -15, false, segment.data(), segment.data() + segment.size()};
  jpc_mq_decoder_refill(mq);
  return mq;
}

// The lower part of the interval, Qe wide, stands for the LPS, unless it is the larger of the two.
PXCR_INLINE uint32_t jpc_mq_decode_symbol(jpc_mq_decoder& mq, jpc_mq_prob_state& context) {
  const jpc_mq_prob_state state = context;
  const uint64_t qe = jpc_mq_qe(state);
  const uint64_t upper = mq.a - qe;
  const uint32_t is_lps = (mq.c < qe) != (upper < qe);
  const uint64_t narrowed = jpc_mq_select(mq.c, qe, qe, upper);
  const int shift = __builtin_clzll(narrowed);
  context = jpc_mq_adapt(state, is_lps, narrowed);
  mq.a = narrowed << shift;
  mq.c = jpc_mq_select(mq.c, qe, mq.c, mq.c - qe) << shift;
  mq.ct -= shift;
  if (mq.ct < 0) [[unlikely]]
    jpc_mq_decoder_refill(mq);
  return jpc_mq_mps(state) ^ is_lps;
}

// The same for a context that is mostly far from even, where a branch around all the rest pays.
PXCR_INLINE uint32_t jpc_mq_decode_skewed(jpc_mq_decoder& mq, jpc_mq_prob_state& context) {
  const uint64_t qe = jpc_mq_qe(context);
  if (mq.c < qe || mq.a - qe < JPC_MQ_MIN_INTERVAL) return jpc_mq_decode_symbol(mq, context);
  mq.a -= qe;
  mq.c -= qe;
  return jpc_mq_mps(context);
}
