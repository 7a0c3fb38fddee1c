// The code-stream encoder: the main header, one tile-part for each tile, and EOC.
#pragma once

#include <bitset>
#include <cstdint>

#include "jp2k/encode/budgets.h"
#include "jp2k/encode/config.h"
#include "jp2k/encode/headers.h"
#include "jp2k/engine/t1_encoder.h"
#include "jp2k/stream.h"

struct jpc_encoder {
  jpc_stream* out = nullptr;
  jpc_encoder_config config{};
  jpc_header_state headers{};
  jpc_tile_shares shares{};
  std::bitset<JPC_MAX_TILES> tiles_written{};
  heap_object<jpc_t1_encoder> tier1{};
};

// All three return 0 or -1. Starting needs the stream and the configuration, overrides included.
int jpc_enc_start(jpc_encoder& encoder);

// Codes a tile of the grid; one without samples is left out. A tile that cannot be coded leaves no trace and
// may be tried again, but no tile can be written twice.
int jpc_enc_encode_tile(jpc_encoder& encoder, const jp2k_encode_input& input, int32_t tile_number);

int jpc_enc_finish(jpc_encoder& encoder);
