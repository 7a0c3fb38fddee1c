// The state of a pass over a code stream, shared by the handlers of its marker segments.
#pragma once

#include <cstdint>

#include "jp2k/decode/blocks.h"
#include "jp2k/decode/code_stream.h"
#include "jp2k/decode/packed_headers.h"
#include "jp2k/decode/packets.h"
#include "jp2k/decode/params.h"
#include "jp2k/decode/tile.h"
#include "jp2k/markers.h"

// Bits, so that a set of states is a mask.
enum jpc_decoder_state : int {
  JPC_EXPECT_SOC = 1,
  JPC_EXPECT_SIZ = 2,
  JPC_IN_MAIN_HEADER = 4,
  JPC_EXPECT_SOT = 8,  // or EOC
  JPC_IN_PART_HEADER = 16,
};

enum jpc_handler_result { JPC_FAIL = -1, JPC_GO_ON = 0, JPC_STOP = 1 };

struct jpc_tile_progress {
  int32_t parts_seen = 0;
  int32_t part_count = 0;                 // 0 while it is not known
  int32_t parts_in_stream = 0;            // counted ahead; 0 until then, or where the walk ended otherwise
  heap_object<jpc_decoding_tile> tile{};  // from its first SOD until it is reconstructed
  jpc_header_params header{};             // what its first tile-part's header said, from that SOD on
};

// The tile-part whose header is being read.
struct jpc_tile_part {
  jpc_sot_params sot{};
  int64_t header_bytes = 0;  // after the SOT segment, so far
  jpc_header_piece_list ppt_pieces{};
  bool read_whole = false;                        // its data is in, to the length that its SOT gave
  jpc_packets_status packets = JPC_PACKETS_READ;  // how its packets read
};

struct jpc_decoder {
  jp2k_decoder& handle;
  int32_t purpose;
  jp2k_output* output;
  jpc_pass_result result{};

  jpc_decoder_state state = JPC_EXPECT_SOC;
  jpc_component_count component_count{};
  jpc_decoding_params params{};

  jpc_header_piece_list ppm_pieces{};
  heap_array<uint8_t> ppm_data{};  // null without PPM segments
  jpc_byte_reader ppm_records{};

  heap_array<jpc_tile_progress> tiles{};
  bool counted_ahead = false;         // the tile-parts to come have been counted, or could not be
  bool ignoring_part_counts = false;  // since the pass began
  jpc_tile_part part{};
  int64_t packet_count = 0;
  heap_object<jpc_block_decoder> blocks{};
};

inline jpc_tile_progress& jpc_dec_current_tile(const jpc_decoder& decoder) {
  return decoder.tiles[decoder.part.sot.tile];
}

// Whether a segment with this marker may stand in a tile-part header, or there ends the pass.
bool jpc_dec_may_stand_in_part_header(uint16_t code);

// The handlers of the markers that frame tile-parts.
jpc_handler_result jpc_dec_handle_sot(jpc_decoder& decoder, jpc_marker_segment& segment);
jpc_handler_result jpc_dec_handle_sod(jpc_decoder& decoder, jpc_marker_segment& segment);
jpc_handler_result jpc_dec_handle_eoc(jpc_decoder& decoder, jpc_marker_segment& segment);

// For the end of the data where SOT or EOC was due.
jpc_handler_result jpc_dec_handle_end_of_data(jpc_decoder& decoder);
