// The MQ arithmetic encoder (T.800 C.2).
//
// A symbol takes no branch but the one for a finished byte. Nothing here checks for room: the caller leaves
// enough for a whole pass, and the pass works on a copy of the record that lives in registers.
#pragma once

#include <cstdint>

#include "imaging/imaging.h"
#include "jp2k/engine/mq_states.h"

struct jpc_mq_encoder {
  uint64_t a;  // the standard's A in the top 16 bits
  uint64_t c;
  int32_t ct;  // shifts until the next byte is complete; below 0 by the shifts that it is overdue
  // The newest byte, which a carry may still change. A segment starts on the byte before it: that one is
  // never 0xFF, and the first byte of a segment never carries.
  uint8_t* newest;
};

inline jpc_mq_encoder jpc_mq_encoder_start(uint8_t* segment) {
  return {JPC_MQ_MIN_INTERVAL, 0, 12, segment - 1};
}

// A carry never enters an 0xFF: the byte after one has seven code bits, and its top bit takes the carry.
PXCR_INLINE void jpc_mq_byte_out(jpc_mq_encoder& mq) {
  const int carry_bit = 27 - mq.ct;
  if (*mq.newest != 0xFF) [[likely]] {
    *mq.newest += mq.c >> carry_bit;
    mq.c &= (uint64_t{1} << carry_bit) - 1;
  }
  const int bits = *mq.newest == 0xFF ? 7 : 8;
  *++mq.newest = mq.c >> (carry_bit - bits);
  mq.c &= (uint64_t{1} << (carry_bit - bits)) - 1;
  mq.ct += bits;
}

// The lower part of the interval, Qe wide, stands for the LPS, unless it is the larger of the two.
PXCR_INLINE void jpc_mq_encode_symbol(jpc_mq_encoder& mq, jpc_mq_prob_state& context, uint32_t symbol) {
  const jpc_mq_prob_state state = context;
  const uint64_t qe = jpc_mq_qe(state);
  const uint64_t upper = mq.a - qe;
  const uint32_t is_lps = symbol ^ jpc_mq_mps(state);
  const uint32_t is_lower = is_lps ^ (upper < qe);
  const uint64_t narrowed = jpc_mq_select(0, is_lower, qe, upper);
  const int shift = __builtin_clzll(narrowed);
  context = jpc_mq_adapt(state, is_lps, narrowed);
  mq.a = narrowed << shift;
  mq.c = (mq.c + (qe >> 48 & (is_lower - 1))) << shift;
  mq.ct -= shift;
  if (mq.ct <= 0) [[unlikely]] {
    jpc_mq_byte_out(mq);
    while (mq.ct <= 0) {
      [[unlikely]] jpc_mq_byte_out(mq);  // only after a very improbable symbol
    }
  }
}

// The same for a context that is mostly far from even, where a branch around all the rest pays.
PXCR_INLINE void jpc_mq_encode_skewed(jpc_mq_encoder& mq, jpc_mq_prob_state& context, uint32_t symbol) {
  const uint64_t qe = jpc_mq_qe(context);
  if (symbol != jpc_mq_mps(context) || mq.a - qe < JPC_MQ_MIN_INTERVAL)
    return jpc_mq_encode_symbol(mq, context, symbol);
  mq.a -= qe;
  mq.c += qe >> 48;
}

// Returns the bits that the next byte will have.
inline int jpc_mq_force_byte_out(jpc_mq_encoder& mq) {
  mq.c <<= mq.ct;
  mq.ct = 0;
  jpc_mq_byte_out(mq);
  return mq.ct;
}

// Ends the segment by the usual flush (T.800 C.2.9) or predictably (D.4.2), and returns its end. It never
// ends in 0xFF, which the decoder supplies by itself.
inline uint8_t* jpc_mq_encoder_terminate(jpc_mq_encoder mq, bool predictable) {
  if (predictable) {
    for (int bits = 12 - mq.ct; bits > 0;) bits -= jpc_mq_force_byte_out(mq);
  } else {
    const uint64_t limit = mq.c + (mq.a >> 48);
    mq.c |= 0xFFFF;
    if (mq.c >= limit) mq.c -= 0x8000;
    jpc_mq_force_byte_out(mq);
    jpc_mq_force_byte_out(mq);
  }
  return *mq.newest == 0xFF ? mq.newest : mq.newest + 1;
}
