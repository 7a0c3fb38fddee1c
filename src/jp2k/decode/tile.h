// A tile between its first tile-part and its reconstruction: what the packets have said so far about its code
// blocks, and where their bytes lie.
//
// Only what has samples gets a record, and a precinct gets its code blocks with its first packet that is not
// empty. The samples themselves exist only during reconstruction.
#pragma once

#include <cstdint>
#include <span>

#include "jp2k/decode/handle.h"
#include "jp2k/decode/params.h"
#include "jp2k/engine/mct.h"
#include "jp2k/engine/wavelet_tree.h"
#include "jp2k/geometry.h"
#include "jp2k/list.h"
#include "jp2k/packet_order.h"
#include "jp2k/tag_tree.h"

constexpr int32_t JPC_NO_PIECE = -1;

// The component transforms work on the first three components.
constexpr int32_t JPC_MCT_COMPONENTS = 3;

struct jpc_decoding_code_block {
  int32_t passes_included = 0;  // by packet headers
  int32_t passes_attached = 0;  // those whose bytes are there and wanted
  int32_t zero_planes = 0;
  int32_t lblock = 3;
  int32_t first_piece = JPC_NO_PIECE;
  int32_t last_piece = JPC_NO_PIECE;
};

// What one packet adds to one codeword segment of a code block.
struct jpc_code_block_piece {
  jpc_decoding_code_block* block = nullptr;
  const uint8_t* bytes = nullptr;  // in the data of a tile-part
  uint32_t length = 0;
  int32_t first_pass = 0;
  int32_t pass_count = 0;
  int32_t next = JPC_NO_PIECE;  // of the same block
};

// The passes from number `first` to the end of its codeword segment, stopping short of number `end`.
constexpr int32_t jpc_dec_segment_passes(int32_t first, int32_t end, int code_block_style) {
  return jpc_t1_segment_max_passes(first, 0, end, code_block_style & JPC_STYLE_BYPASS,
                                   code_block_style & JPC_STYLE_TERMINATE_ALL);
}

// The part of a precinct that lies in one band.
struct jpc_decoding_precinct {
  jpc_precinct_layout layout;
  heap_array<jpc_decoding_code_block> blocks;
  heap_array<jpc_tag_tree_node> nodes;  // of both trees
  jpc_tag_tree inclusion_tree;
  jpc_tag_tree zero_planes_tree;
};

struct jpc_decoding_band {
  jpc_subband_info place{};
  int32_t magnitude_bits = 0;  // Mb
  double step = 1;
};

// For each precinct of a resolution its part in each band, or null while it has had only empty packets.
//
// A resolution may declare far more precincts than its packets fill: 1 x 1 precincts over a large tile, of
// which a stream of a few bytes reaches one. And a tile may have to wait for a later tile-part, with every
// other tile waiting beside it where the tile-parts of tiles are interleaved. So the slots come in pages,
// made with the first precinct of theirs that is opened, and a precinct that is never opened costs a page's
// entry shared with PAGE_SLOTS - 1 others.
struct jpc_precinct_table {
  static constexpr int PAGE_BITS = 8;
  static constexpr int32_t PAGE_SLOTS = 1 << PAGE_BITS;

  int32_t count = 0;
  heap_array<heap_array<heap_array<jpc_decoding_precinct>>> pages{};  // null until opened
};

struct jpc_decoding_resolution {
  jpc_resolution_layout layout;
  int code_block_style = 0;
  heap_array<jpc_decoding_band> bands;
  jpc_precinct_table precincts;
};

struct jpc_decoding_tile_component {
  int32_t index = 0;
  jpc_rect rect;
  jpc_wavelet_tree wavelet;
  int roi_shift = 0;
  int32_t first_resolution = 0;  // its run in the tile's resolutions
  int32_t resolution_count = 0;
};

struct jpc_decoding_tile {
  uint8_t packet_style = 0;  // jpc_coding_style
  jpc_mct_kind mct = JPC_MCT_NONE;
  jpc_list<jpc_decoding_tile_component> components{};
  jpc_list<jpc_decoding_resolution> resolutions{};  // in step with those of the packet order
  jpc_packet_order order{};
  bool packet_due = false;  // the order's current packet, which a tile-part ended before

  jpc_list<heap_array<uint8_t>> part_data{};
  jpc_list<jpc_code_block_piece> pieces{};
  int64_t bytes_received = 0;  // in the tile-parts so far, less their SOT segments
  int64_t byte_limit = JPC_NO_LIMIT;

  // Packet headers from PPM or PPT segments, once the tile has had any.
  bool has_packed_headers = false;
  jpc_byte_reader packed_headers{};
  heap_array<uint8_t> ppt_data{};
};

// Builds a tile from complete parameters, whose main header must outlive it, and reports them to the handle.
// Null without memory, for a component too large to reconstruct, and for a component transform over
// components that are unlike.
heap_object<jpc_decoding_tile> jpc_dec_tile_setup(jp2k_decoder& handle, int32_t number,
                                                  const jpc_decoding_params& params);

// The table of a resolution of that many precincts. Null without memory.
jpc_precinct_table jpc_dec_precinct_table(int64_t count);

// The parts of a precinct, made on first use. Empty without memory.
std::span<jpc_decoding_precinct> jpc_dec_open_precinct(jpc_decoding_resolution& resolution, int32_t precinct);

// Calls `visit` (parts) for each opened precinct, in the order of their numbers.
template <typename Visit>
int jpc_dec_visit_precincts(const jpc_precinct_table& table, Visit&& visit) {
  for (const heap_array<heap_array<jpc_decoding_precinct>>& page : table.pages) {
    for (const heap_array<jpc_decoding_precinct>& parts : page) {
      if (parts && visit(parts) < 0) return -1;
    }
  }
  return 0;
}
