// One piece of code both writes a packet and, without a stream, measures it, so the two cannot disagree.
#include "jp2k/encode/packets.h"

#include <algorithm>

#include "jp2k/markers.h"
#include "jp2k/util.h"

namespace {

using precinct_bands = std::span<jpc_encoding_precinct>;
using pass_run = std::span<const jpc_coding_pass>;

// Has to count exactly what jpc_enc_encode_packet writes around a header; otherwise measured and
// written layers differ in size.
int32_t marker_bytes(const jpc_encoding_tile& tile) {
  return (tile.coding_style & JPC_STYLE_SOP ? JPC_SOP_SIZE : 0) +
         (tile.coding_style & JPC_STYLE_EPH ? JPC_MARKER_SIZE : 0);
}

// The passes of a block that the layer carries.
pass_run passes_of(const jpc_encoding_code_block& block, int32_t layer) {
  // The run starts at the first unsent pass and ends before the first with another layer. With 3
  // passes sent and layers 0 0 0 1 1 -1, layer 1 gets passes 3 and 4.
  const jpc_coding_pass* first = block.coded.passes.begin() + block.progress.passes_sent;
  const jpc_coding_pass* last = first;
  while (last != block.coded.passes.end() && last->layer == layer) ++last;
  return {first, last};
}

// T.800 Table B.4. A block has at most 73 passes.
void put_pass_count(jpc_header_bit_writer& header, uint32_t count) {
  // A count of 0 has no code and would wrap in count - 3, so put_block returns before it gets
  // here.
  if (count == 1) return jpc_header_put_bits(header, 0, 1);
  if (count == 2) return jpc_header_put_bits(header, 0b10, 2);
  if (count <= 5) return jpc_header_put_bits(header, 0b1100 | (count - 3), 4);
  // The suffix 31 is the escape to the longest form, so this range ends at 36. A count of 7 gives
  // 1111 00001, and 37 gives 1111 11111 0000000.
  if (count <= 36) return jpc_header_put_bits(header, 0b1111'00000 | (count - 6), 9);
  jpc_header_put_bits(header, 0b1111'11111'0000000 | (count - 37), 16);
}

// Calls visit(bytes, floor(log2 passes)) for each codeword segment, or part of one, in the run.
void for_each_segment(pass_run passes, auto visit) {
  // The run must not be empty. If the third of five passes is terminated, visit gets the bytes of
  // three passes with a log2 of 1, then those of two passes with 1. That last segment may still be
  // open and go on in a later layer.
  int32_t start = passes.front().start;
  int32_t count = 0;
  for (const jpc_coding_pass& pass : passes) {
    ++count;
    if (!pass.terminated && &pass != &passes.back()) continue;
    visit(pass.end - std::exchange(start, pass.end), jpc_int_log2(std::exchange(count, 0)));
  }
}

// T.800 B.10.7
void put_lengths(jpc_header_bit_writer& header, pass_run passes, int32_t& lblock) {
  // One increment has to serve all segments of the run, so the lengths are walked twice: first for
  // the widest need, then to write. With lblock at 3, a segment of 100 bytes in one pass needs 7
  // bits and raises lblock by 4.
  int32_t increment = 0;
  for_each_segment(passes, [&](int32_t bytes, int32_t pass_bits) {
    increment = std::max(increment, jpc_top_bit_index(bytes) + 1 - (lblock + pass_bits));
  });
  // The low bits of ~1u are ones with a zero at the end, so an increment of 2 is written as 110
  // and none as a lone 0.
  jpc_header_put_bits(header, ~1u, increment + 1);
  lblock += increment;
  for_each_segment(passes, [&](int32_t bytes, int32_t pass_bits) {
    jpc_header_put_bits(header, bytes, lblock + pass_bits);
  });
}

void put_block(jpc_header_bit_writer& header, jpc_encoding_precinct& precinct, int32_t leaf, int32_t layer) {
  jpc_encoding_code_block& block = precinct.code_blocks[leaf];
  const pass_run passes = passes_of(block, layer);
  // A block that has sent passes takes one plain bit. Until then its inclusion is coded through
  // the tag tree, and the first inclusion also tells its zero bit-planes, once.
  if (block.progress.passes_sent > 0) {
    jpc_header_put_bits(header, !passes.empty(), 1);
  } else if (jpc_tag_tree_encode(precinct.inclusion_tree, leaf, layer + 1, header)) {
    jpc_tag_tree_encode(precinct.zero_planes_tree, leaf, block.zero_planes + 1, header);
  }
  if (passes.empty()) return;
  put_pass_count(header, passes.size());
  // lblock lives in the block's progress, because the next layer's lengths build on the value
  // reached here.
  put_lengths(header, passes, block.progress.lblock);
}

// Runs before any block of the precinct is coded, since a tag tree's inner nodes carry the least
// value of their leaves. Values are set layer by layer because the passes of later layers may not
// have been assigned yet.
void mark_first_inclusions(jpc_encoding_precinct& precinct, int32_t layer) {
  for (int32_t leaf = 0; leaf < std::ssize(precinct.code_blocks); ++leaf) {
    const jpc_encoding_code_block& block = precinct.code_blocks[leaf];
    const bool first_now = block.coded.passes.size() > 0 && block.coded.passes[0].layer == layer;
    if (first_now) jpc_tag_tree_set_value(precinct.inclusion_tree, leaf, layer);
  }
}

// Both return the bytes, and only count them when there is no stream.
int64_t put_header(jpc_stream* out, precinct_bands bands, int32_t layer) {
  jpc_header_bit_writer header{out};
  jpc_header_put_bits(header, 1, 1);  // never the short form of an empty packet
  for (jpc_encoding_precinct& precinct : bands) {
    mark_first_inclusions(precinct, layer);
    for (int32_t leaf = 0; leaf < std::ssize(precinct.code_blocks); ++leaf)
      put_block(header, precinct, leaf, layer);
  }
  jpc_header_finish(header);
  return header.bytes;
}

int64_t put_body(jpc_stream* out, precinct_bands bands, int32_t layer) {
  int64_t total = 0;
  for (const jpc_encoding_precinct& precinct : bands) {
    for (jpc_encoding_code_block& block : precinct.code_blocks) {
      const pass_run passes = passes_of(block, layer);
      if (passes.empty()) continue;
      // The run's bytes lie together in the block's buffer, so one write covers all its segments.
      const int32_t bytes = passes.back().end - passes.front().start;
      if (out) jpc_stream_write_buffered(out, block.coded.bytes, passes.front().start, bytes);
      // Moves the block on even when only measuring. The header has to be done by then, as both
      // find their passes from passes_sent.
      block.progress.passes_sent += static_cast<int32_t>(passes.size());
      total += bytes;
    }
  }
  return total;
}

// The packet at which the tile's order stands. A failure shows in the stream.
void jpc_enc_encode_packet(const jpc_encoding_tile& tile, jpc_stream* out) {
  const jpc_packet_order& packet = tile.packet_order;
  const precinct_bands bands = jpc_enc_precinct_bands(
      tile.components[packet.component].resolutions[packet.resolution], packet.precinct);
  jpc_component_count count{tile.components.size()};
  if (tile.coding_style & JPC_STYLE_SOP) {
    // The field has 16 bits, so the number wraps: packet 65536 is written as 0.
    jpc_marker_segment_write(out, count,
                             {JPC_MARKER_SOP, jpc_sop_params{static_cast<uint16_t>(packet.packet_number)}});
  }
  put_header(out, bands, packet.layer);
  if (tile.coding_style & JPC_STYLE_EPH) jpc_marker_segment_write(out, count, {JPC_MARKER_EPH});
  put_body(out, bands, packet.layer);
}

}  // namespace

int64_t jpc_enc_packet_size(const jpc_encoding_tile& tile, precinct_bands bands, int32_t layer) {
  // Kept in a variable of its own because the operands of a sum have no fixed order, and put_body
  // would move passes_sent on before the header had used it.
  const int64_t header_bytes = put_header(nullptr, bands, layer);
  return marker_bytes(tile) + header_bytes + put_body(nullptr, bands, layer);
}

void jpc_enc_reset_packet_state(jpc_encoding_tile& tile) {
  for (jpc_encoding_precinct& precinct : tile.precincts) {
    jpc_tag_tree_reset(precinct.inclusion_tree);
    jpc_tag_tree_reset(precinct.zero_planes_tree);
    for (int32_t leaf = 0; leaf < std::ssize(precinct.code_blocks); ++leaf) {
      jpc_encoding_code_block& block = precinct.code_blocks[leaf];
      block.progress = {};
      // Zero planes are known once a block is coded, so they are set here for the whole tile. The
      // inclusion values wait for mark_first_inclusions.
      jpc_tag_tree_set_value(precinct.zero_planes_tree, leaf, block.zero_planes);
    }
  }
}

void jpc_enc_save_packet_state(jpc_encoding_tile& tile) {
  // There is one saved state, so a second save replaces the first. Trees and block progress belong
  // together: restoring just one would make the next header contradict itself.
  jpc_tag_tree_copy_state({tile.saved_tree_nodes}, {tile.tree_nodes});
  for (jpc_encoding_code_block& block : tile.code_blocks) block.saved_progress = block.progress;
}

void jpc_enc_restore_packet_state(jpc_encoding_tile& tile) {
  jpc_tag_tree_copy_state({tile.tree_nodes}, {tile.saved_tree_nodes});
  for (jpc_encoding_code_block& block : tile.code_blocks) block.progress = block.saved_progress;
}

int64_t jpc_enc_layer_size(jpc_encoding_tile& tile, int32_t layer) {
  int64_t bytes = 0;
  for (const jpc_encoding_tile_component& component : tile.components) {
    for (const jpc_encoding_resolution& resolution : component.resolutions) {
      // This order need not be the tile's progression, as the sum is the same. Layers must be
      // measured in ascending order, though, because each starts from the state that the last one
      // left.
      for (int64_t precinct = 0; precinct < resolution.layout.precincts.count(); ++precinct) {
        bytes += jpc_enc_packet_size(tile, jpc_enc_precinct_bands(resolution, precinct), layer);
      }
    }
  }
  return bytes;
}

// Each header is its opening bit and a 0-bit for the root of each band's inclusion tree.
int64_t jpc_enc_least_empty_layer_size(const jpc_encoding_tile& tile) {
  return jpc_enc_tile_packet_count(tile) * (marker_bytes(tile) + 1);
}

// Each block takes a 0-bit at most.
int64_t jpc_enc_most_empty_layer_size(const jpc_encoding_tile& tile) {
  // A precinct of 20 blocks needs at most 21 bits with the opening one, which is 3 bytes: the 1
  // already counted and 20 / 8. Dividing the tile's total can only round down less than dividing
  // per packet.
  return jpc_enc_least_empty_layer_size(tile) + tile.code_blocks.size() / 8;
}

int jpc_enc_encode_packets(jpc_encoding_tile& tile, jpc_stream* out) {
  // Measuring leaves the state behind the last layer, so writing has to start again from the
  // beginning.
  jpc_enc_reset_packet_state(tile);
  jpc_packet_order_reset(&tile.packet_order);
  while (!jpc_stream_failed(out) && jpc_packet_order_next(&tile.packet_order) == 0)
    jpc_enc_encode_packet(tile, out);
  return jpc_stream_failed(out) ? -1 : 0;
}
