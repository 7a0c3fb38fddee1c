// The bit writer of the passes that bypass the MQ coder (T.800 D.6): most significant bit first, and seven
// bits only in the byte after an 0xFF. The caller leaves room for a whole pass.
#pragma once

#include <cstdint>

#include "imaging/imaging.h"
#include "jp2k/engine/pass_rules.h"

struct jpc_raw_encoder {
  uint8_t* cursor;       // where the pending byte goes
  uint32_t pending = 0;  // filled from the top
  int32_t position = 8;  // of the last bit placed in it; 8 before the first
};

PXCR_INLINE void jpc_raw_put_bit(jpc_raw_encoder& raw, uint32_t bit) {
  if (--raw.position < 0) {
    *raw.cursor++ = raw.pending;
    raw.position = raw.pending == 0xFF ? 6 : 7;
    raw.pending = 0;
  }
  raw.pending |= bit << raw.position;
}

// Where the segment would end with the bits so far, if there are any.
inline uint8_t* jpc_raw_reach(const jpc_raw_encoder& raw) {
  return raw.cursor + (raw.position < 8) + (raw.pending == 0xFF);
}

// Pads with alternating bits, so that the segment never ends in 0xFF, and returns its end.
inline uint8_t* jpc_raw_terminate(jpc_raw_encoder raw) {
  if (raw.pending == 0xFF) {
    *raw.cursor++ = 0xFF;
    raw = {raw.cursor, 0, 7};
  }
  *raw.cursor = raw.position == 8 ? 0 : raw.pending | JPC_RAW_PADDING >> (7 - raw.position);
  return raw.cursor + 1;
}
