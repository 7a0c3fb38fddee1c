// The main header and the tile-part headers.
#pragma once

#include <cstdint>

#include "jp2k/encode/tile.h"
#include "jp2k/stream.h"

// What the main header has told the decoder, so that a tile's header need only say where the tile differs.
struct jpc_header_state {
  heap_array<jpc_quantisation> quantisations{};  // one for each component
  bool cod_in_tile = false;                      // the defaults are no longer those of the main header
};

// Where the length of a tile-part stands, from its SOT marker.
constexpr int32_t JPC_PSOT_OFFSET = 6;

// Both return the bytes of the header, or -1.
int64_t jpc_enc_write_main_header(jpc_stream* out, jpc_header_state& state, const jpc_encoder_config& config);

// From SOT, with a length of 0, to SOD. Without a stream it only measures. The tile need only be planned.
int64_t jpc_enc_write_tile_header(jpc_stream* out, const jpc_header_state& state,
                                  const jpc_encoder_config& config, const jpc_encoding_tile& tile);
