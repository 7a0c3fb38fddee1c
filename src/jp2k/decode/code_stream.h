// One pass over a code stream, from SOC to EOC, as a state machine over its marker segments.
//
// A pass is forgiving: a segment that cannot be read, or that may not stand where it is, ends it without an
// error. What it has achieved by then is in its result.
#pragma once

#include <cstdint>

#include "jp2k/decode/handle.h"
#include "jp2k/decode/images.h"

// What a pass is for, where that is not the tile of this number.
enum jpc_pass_purpose : int32_t {
  JPC_HEADER_ONLY = -1,  // stop after SIZ
  JPC_NO_TILE = -2,      // step over every tile-part, to find the end
  JPC_EVERY_TILE = -3,
};

struct jpc_pass_result {
  bool failed = false;  // no memory, unfit images, or segments that contradict one another
  bool reached_eoc = false;
  bool decoded_a_tile = false;
  // A packet could not be decoded while its tile-part still held data, so that a tile lacks what the stream
  // gives it: the picture is not the one coded, and the decode must not pass for a success.
  bool data_left_unread = false;
  // A tile-part came after the count that its tile declared, so this pass must be run again with the counts
  // ignored.
  bool counts_too_low = false;
};

// Starts where the handle's stream stands. The output is needed only when tiles are decoded.
jpc_pass_result jpc_decoder_run(jp2k_decoder& handle, int32_t purpose, jp2k_output* output);
