// SOT, SOD and EOC: tile-parts are matched to their tiles, and each tile is reconstructed as soon as it is
// known to be complete, so that a code stream in tile order needs the memory of one tile.
#include <algorithm>
#include <utility>

#include "jp2k/decode/input.h"
#include "jp2k/decode/packets.h"
#include "jp2k/decode/pass.h"
#include "jp2k/decode/reconstruct.h"
#include "jp2k/util.h"

namespace {

constexpr uint32_t RUNS_TO_EOC = 0;  // as Psot

// Adds to the byte total of the current tile.
void count_bytes(const jpc_decoder& decoder, int64_t bytes) {
  if (decoder.handle.tile_table_done) return;
  int64_t& total = decoder.handle.tile_table[decoder.part.sot.tile].coded_bytes;
  total = std::max<int64_t>(total, 0) + bytes;
}

bool end_main_header(jpc_decoder& decoder) {
  if (decoder.purpose != JPC_NO_TILE) {
    if (decoder.purpose >= decoder.tiles.size()) return false;
    if (jp2k_decode_check_images(decoder.handle, *decoder.output, decoder.purpose) < 0) return false;
  }
  if (decoder.ppm_pieces.empty()) return true;
  decoder.ppm_data = jpc_header_pieces_join(std::exchange(decoder.ppm_pieces, {}));
  decoder.ppm_records = {decoder.ppm_data};
  return decoder.ppm_data && jpc_ppm_is_whole(decoder.ppm_data);
}

// The packet data of the current tile-part, whose header has been read. Data that is cut short is still worth
// decoding, unless nothing says how long it should have been.
jpc_handler_result read_part_data(jpc_decoder& decoder, heap_array<uint8_t>& data) {
  jpc_stream* stream = decoder.handle.stream.get();
  const jpc_tile_part& part = decoder.part;
  bool usable = false;
  if (part.sot.length == RUNS_TO_EOC) {
    data = jpc_dec_scan_to_eoc(stream, &usable);
    count_bytes(decoder, part.header_bytes + data.size());
  } else {
    const int64_t length = int64_t{part.sot.length} - JPC_SOT_SIZE - part.header_bytes;
    if (length < 0) return JPC_STOP;
    data = jpc_dec_read_bytes(stream, length);
    usable = data.size() > 0 || length == 0;
    decoder.part.read_whole = data.size() == length;
  }
  if (!data || jpc_stream_failed(stream)) return JPC_FAIL;
  return usable ? JPC_GO_ON : JPC_STOP;
}

// Only a tile-part without a length must be read to be left behind, a piece at a time. Of one with a length,
// the last byte is read, so that a code stream that ends there is known to be whole.
jpc_handler_result skip_part(jpc_decoder& decoder) {
  jpc_stream* stream = decoder.handle.stream.get();
  decoder.state = JPC_EXPECT_SOT;
  jpc_ppm_take_record(decoder.ppm_records);
  if (decoder.part.sot.length != RUNS_TO_EOC) {
    const int64_t rest = int64_t{decoder.part.sot.length} - JPC_SOT_SIZE;
    if (rest == 0 || !jpc_dec_skip_bytes(stream, rest - 1)) return rest == 0 ? JPC_GO_ON : JPC_STOP;
    decoder.part.read_whole = jpc_stream_getc(stream) >= 0;
    return JPC_GO_ON;
  }

  for (jpc_marker_segment segment; segment.code != JPC_MARKER_SOD;) {
    const jpc_segment_status status = jpc_marker_segment_read(segment, stream, decoder.component_count);
    if (status != JPC_SEGMENT_OK) return status == JPC_SEGMENT_NO_MEMORY ? JPC_FAIL : JPC_STOP;
    decoder.part.header_bytes += jpc_marker_segment_size(segment);
  }
  bool found = false;
  const int64_t data_bytes = jpc_dec_pass_to_eoc(stream, &found);
  if (data_bytes < 0 || jpc_stream_failed(stream)) return JPC_FAIL;
  count_bytes(decoder, decoder.part.header_bytes + data_bytes);
  return found ? JPC_GO_ON : JPC_STOP;
}

bool set_up_tile(const jpc_decoder& decoder, jpc_tile_progress& progress) {
  if (jpc_decoding_params_complete(decoder.params))
    progress.tile = jpc_dec_tile_setup(decoder.handle, decoder.part.sot.tile, decoder.params);
  return progress.tile != nullptr;
}

bool take_packed_headers(jpc_decoder& decoder, jpc_decoding_tile& tile) {
  if (decoder.ppm_data) {
    tile.has_packed_headers = true;
    tile.packed_headers = {jpc_ppm_take_record(decoder.ppm_records)};
    if (decoder.ppm_records.overrun) return false;
  }
  if (decoder.part.ppt_pieces.empty()) return true;
  tile.has_packed_headers = true;
  tile.ppt_data = jpc_header_pieces_join(decoder.part.ppt_pieces);
  tile.packed_headers = {tile.ppt_data};
  return static_cast<bool>(tile.ppt_data);
}

bool decode_packets(jpc_decoder& decoder, jpc_decoding_tile& tile, heap_array<uint8_t> bytes) {
  jpc_byte_reader data{bytes};
  tile.bytes_received += decoder.part.header_bytes + bytes.size();
  if (!tile.part_data.append(std::move(bytes))) return false;
  const jpc_decoding_limits& limits = decoder.handle.limits;
  const bool whole = decoder.part.read_whole || decoder.part.sot.length == RUNS_TO_EOC;
  const jpc_packets_status status = jpc_dec_decodepkts(tile, data, whole, limits, decoder.packet_count);
  if (status == JPC_PACKETS_NO_MEMORY) return false;
  decoder.part.packets = status;
  if (status == JPC_PACKETS_DAMAGED && !data.rest.empty()) decoder.result.data_left_unread = true;

  if (!data.rest.empty() && tile.byte_limit == JPC_NO_LIMIT && limits == jpc_decoding_limits{})
    jp2k_report("warning: ignoring trailing garbage (%d bytes)\n", static_cast<int>(data.rest.size()));
  return true;
}

bool reconstruct(jpc_decoder& decoder, jpc_tile_progress& progress) {
  if (!decoder.blocks) decoder.blocks = heap_object_new<jpc_block_decoder>();
  const heap_object<jpc_decoding_tile> tile = std::move(progress.tile);
  decoder.result.decoded_a_tile = true;
  return decoder.blocks && jpc_dec_tile_decode(decoder.handle, *decoder.blocks, *tile, *decoder.output) == 0;
}

// A tile-part after as many as its tile declared, numbered as the next one: some encoders declare one fewer
// than they write. A conforming stream has none.
bool beyond_declared_count(const jpc_tile_progress& progress, const jpc_sot_params& sot) {
  return progress.part_count > 0 && sot.part == progress.parts_seen && sot.part == progress.part_count;
}

// The tile-parts of tiles that this pass steps over are counted too, so that a later pass for such a tile
// knows not to trust the counts.
void note_skipped_part(jpc_decoder& decoder) {
  const jpc_sot_params& sot = decoder.part.sot;
  jpc_tile_progress& progress = jpc_dec_current_tile(decoder);
  if (beyond_declared_count(progress, sot)) decoder.handle.ignore_part_counts = true;
  if (progress.part_count == 0) progress.part_count = sot.part_count;
  ++progress.parts_seen;
}

enum walk_result { WALK_ENDS_WHOLE, WALK_ENDS_OTHERWISE, WALK_NO_MEMORY };

walk_result walk_result_of(jpc_segment_status status) {
  return status == JPC_SEGMENT_NO_MEMORY ? WALK_NO_MEMORY : WALK_ENDS_OTHERWISE;
}

// A tile-part without a length is the last of the code stream, and the pass takes its end for that of the
// code stream only where it finds EOC in it, just as the pass would.
walk_result walk_last_part(jpc_stream* stream) {
  bool found = false;
  if (jpc_dec_pass_to_eoc(stream, &found) < 0) return WALK_NO_MEMORY;
  return found ? WALK_ENDS_WHOLE : WALK_ENDS_OTHERWISE;
}

// Steps over the tile-parts from where the stream stands, as a pass reads them but for their data, and counts
// them for each tile. Whole when the pass would take its end for that of the code stream: EOC, the end of the
// data right after a tile-part that is there to its last byte, or EOC within a last tile-part that runs to
// it.
walk_result walk_parts(jpc_decoder& decoder, std::span<int32_t> counts) {
  jpc_stream* stream = decoder.handle.stream.get();
  for (;;) {
    jpc_marker_segment segment;
    jpc_segment_status status = jpc_marker_segment_read(segment, stream, decoder.component_count);
    if (status != JPC_SEGMENT_OK) return walk_result_of(status);
    if (segment.code == JPC_MARKER_EOC) return WALK_ENDS_WHOLE;
    if (segment.code != JPC_MARKER_SOT) return WALK_ENDS_OTHERWISE;
    const jpc_sot_params& sot = jpc_params_of<jpc_sot_params>(segment);
    if (sot.tile >= counts.size() || (sot.length != RUNS_TO_EOC && sot.length < JPC_SOT_SIZE))
      return WALK_ENDS_OTHERWISE;
    ++counts[sot.tile];

    int64_t rest = int64_t{sot.length} - JPC_SOT_SIZE;
    for (jpc_marker_segment header; header.code != JPC_MARKER_SOD;) {
      status = jpc_marker_segment_read(header, stream, decoder.component_count);
      if (status != JPC_SEGMENT_OK) return walk_result_of(status);
      if (!jpc_dec_may_stand_in_part_header(header.code)) return WALK_ENDS_OTHERWISE;
      rest -= jpc_marker_segment_size(header);
    }
    if (sot.length == RUNS_TO_EOC) return walk_last_part(stream);
    if (rest < 0) return WALK_ENDS_OTHERWISE;
    if (rest > 0 && (!jpc_dec_skip_bytes(stream, rest - 1) || jpc_stream_getc(stream) < 0))
      return WALK_ENDS_OTHERWISE;
    const int next = jpc_stream_getc(stream);
    if (next < 0) return WALK_ENDS_WHOLE;
    if (jpc_stream_ungetc(stream, static_cast<uint8_t>(next)) < 0) return WALK_ENDS_OTHERWISE;
  }
}

// A tile that must wait for a later tile-part would wait for the end of the code stream where that never
// comes, and so would every other such tile beside it: where its count is not known, and where the count is
// more than the stream holds. So, once in a pass, the tile-parts from the one whose SOT has just been read on
// are counted ahead, and each tile is reconstructed after its last. Where the walk does not end as the pass
// will, nothing is counted and the tiles wait. False without memory, or where the stream cannot return.
bool count_parts_ahead(jpc_decoder& decoder) {
  decoder.counted_ahead = true;
  jpc_stream* stream = decoder.handle.stream.get();
  const int32_t resume = jpc_stream_tell(stream);
  if (resume < JPC_SOT_SIZE) return true;
  heap_array<int32_t> counts = heap_array_zeroed<int32_t>(decoder.tiles.size());
  if (!counts) return false;
  // A medium that cannot go back leaves the tiles waiting, as they would without the count.
  if (jpc_stream_try_seek(stream, resume - JPC_SOT_SIZE) < 0) return true;
  const walk_result walked = walk_parts(decoder, counts);
  if (walked == WALK_NO_MEMORY || jpc_stream_seek(stream, resume, JPC_SEEK_START) < 0) return false;
  // A medium that broke during the walk stays failed, so that the pass fails as it would have further on.
  if (walked != WALK_ENDS_WHOLE) return true;
  for (int32_t tile = 0; tile < counts.size(); ++tile) {
    jpc_tile_progress& progress = decoder.tiles[tile];
    if (counts[tile] > 0) progress.parts_in_stream = progress.parts_seen + counts[tile];
  }
  return true;
}

// Whether the tile of the tile-part whose SOT has just been read would wait for more.
bool may_wait(const jpc_tile_progress& progress, const jpc_sot_params& sot) {
  return progress.part_count == 0 || sot.part + 1 < progress.part_count;
}

// The tile-parts after which a tile is reconstructed: as it declares them, unless fewer are counted ahead. 0
// while neither is known, so that it waits for the end of the code stream. A tile that has more than it
// declares is rebuilt too soon, and the pass then starts again with the counts ignored.
int32_t last_part(const jpc_tile_progress& progress) {
  if (progress.part_count == 0) return progress.parts_in_stream;
  if (progress.parts_in_stream == 0) return progress.part_count;
  return std::min(progress.part_count, progress.parts_in_stream);
}

// With its one tile done, a pass goes on only for the sake of the tiles' byte totals and limits.
bool nothing_left_to_learn(const jpc_decoder& decoder) {
  return decoder.purpose >= 0 && decoder.handle.tile_table_done && decoder.handle.rate.fraction == 0;
}

}  // namespace

jpc_handler_result jpc_dec_handle_sot(jpc_decoder& decoder, jpc_marker_segment& segment) {
  const jpc_sot_params& sot = jpc_params_of<jpc_sot_params>(segment);
  if (decoder.state == JPC_IN_MAIN_HEADER && !end_main_header(decoder)) return JPC_FAIL;
  if (sot.tile >= decoder.tiles.size()) {
    jp2k_report("invalid tile number in SOT marker segment\n");
    return JPC_FAIL;
  }
  if (sot.length != RUNS_TO_EOC && sot.length < JPC_SOT_SIZE) return JPC_STOP;
  decoder.part = {sot};
  count_bytes(decoder, sot.length);
  if (decoder.purpose != JPC_EVERY_TILE && decoder.purpose != sot.tile) {
    note_skipped_part(decoder);
    return skip_part(decoder);
  }

  jpc_tile_progress& progress = jpc_dec_current_tile(decoder);
  if (progress.parts_seen > 0 && !progress.tile) {
    // Rebuilt too soon: the pass starts again with the counts ignored. In tile mode, another tile's tile-part
    // may have shown this pass already that the counts are too low, after this tile had taken its own.
    if (decoder.ignoring_part_counts || !beyond_declared_count(progress, sot)) return JPC_FAIL;
    decoder.handle.ignore_part_counts = decoder.result.counts_too_low = true;
    return JPC_STOP;
  }
  if (sot.part != progress.parts_seen) return JPC_FAIL;
  if (progress.part_count == 0 && !decoder.handle.ignore_part_counts) progress.part_count = sot.part_count;
  if (decoder.purpose == JPC_EVERY_TILE && !decoder.counted_ahead && may_wait(progress, sot) &&
      !count_parts_ahead(decoder))
    return JPC_FAIL;
  decoder.params.tile = {};
  decoder.state = JPC_IN_PART_HEADER;
  return JPC_GO_ON;
}

jpc_handler_result jpc_dec_handle_sod(jpc_decoder& decoder, jpc_marker_segment&) {
  heap_array<uint8_t> data;
  if (const jpc_handler_result result = read_part_data(decoder, data); result != JPC_GO_ON) return result;
  jpc_tile_progress& progress = jpc_dec_current_tile(decoder);
  if (progress.parts_seen == 0) {
    if (!set_up_tile(decoder, progress)) return JPC_FAIL;
    progress.header = std::move(decoder.params.tile);
  }
  if (!take_packed_headers(decoder, *progress.tile) ||
      !decode_packets(decoder, *progress.tile, std::move(data)))
    return JPC_FAIL;

  decoder.state = JPC_EXPECT_SOT;
  const bool last = ++progress.parts_seen == last_part(progress);
  // After a marker in a packet, data that runs out before the tile's last tile-part does is damage that put
  // the packets out of step; in an earlier tile-part the rest may follow in the next one.
  if (last && decoder.part.packets == JPC_PACKETS_CUT_AFTER_MARKER) decoder.result.data_left_unread = true;
  if (!last) return JPC_GO_ON;
  if (!reconstruct(decoder, progress)) return JPC_FAIL;
  return nothing_left_to_learn(decoder) ? JPC_STOP : JPC_GO_ON;
}

jpc_handler_result jpc_dec_handle_eoc(jpc_decoder& decoder, jpc_marker_segment&) {
  decoder.result.reached_eoc = decoder.handle.tile_table_done = true;
  if (decoder.handle.rate.fraction != 0 && jpc_dec_tile_budgets(decoder.handle) < 0) return JPC_FAIL;
  for (jpc_tile_progress& progress : decoder.tiles) {
    if (progress.tile && !reconstruct(decoder, progress)) return JPC_FAIL;
  }
  return JPC_STOP;
}

// Some encoders leave EOC out. Where the data ends right after a tile-part that was read whole, the tiles
// that wait for EOC are rebuilt all the same; a stream that breaks off within a tile-part is not taken for
// whole.
jpc_handler_result jpc_dec_handle_end_of_data(jpc_decoder& decoder) {
  if (!decoder.part.read_whole) return JPC_STOP;
  jpc_marker_segment none;
  return jpc_dec_handle_eoc(decoder, none);
}
