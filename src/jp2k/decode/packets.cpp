#include "jp2k/decode/packets.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

#include "jp2k/markers.h"
#include "jp2k/stuffed_bits.h"
#include "jp2k/util.h"

namespace {

enum packet_status { PACKET_OK, PACKET_DAMAGED, PACKET_NO_MEMORY };

// More than the largest Mb and the largest ROI shift together.
constexpr int32_t ZERO_PLANES_BOUND = 300;
constexpr int32_t MAX_LENGTH_BITS = 32;

template <typename T>
struct saved {
  T* place;
  T value;
};

// What reading a header changes in a precinct, to be put back.
struct precinct_undo {
  jpc_list<saved<jpc_decoding_code_block>> blocks;
  jpc_list<saved<jpc_tag_tree_node>> nodes;
};

// The header of one packet, as it is being read.
struct packet_header {
  jpc_decoding_tile& tile;
  jpc_stuffed_bits bits;
  int code_block_style;
  bool wanted;  // else only the length of the body matters
  int64_t body_length = 0;
  // Set where the bytes may be no packet at all. The read is then bounded as in a valid stream, and what it
  // changes is noted to be put back. The peers read packets whose blocks claim more zero bit-planes than
  // their band has.
  precinct_undo* undo = nullptr;
  int32_t most_zero_planes = INT32_MAX;  // of a block of the band being read
};

// The marker that comes next, or 0. Packet data never holds a pair of bytes in this range.
int jpc_peek_marker(jpc_byte_reader in) {
  constexpr int FIRST_MARKER_IN_DATA = 0xFF80;
  const int code = jpc_get_u16(in);
  return code >= FIRST_MARKER_IN_DATA ? code : 0;
}

// Bit stuffing keeps every pair from 0xFF90 on out of packet headers and codeword segments (A.1, B.10.1,
// C.1.2), so that SOP, EPH and the delimiting markers can always be found. Such a pair within them is a
// marker written into the packet, as damage puts one. A pair across the end of a segment proves nothing.
bool holds_marker(std::span<const uint8_t> bytes) {
  constexpr uint8_t FIRST_DELIMITING = 0x90;
  const uint8_t* end = bytes.data() + bytes.size();
  for (const uint8_t* at = bytes.data(); at < end; ++at) {
    at = static_cast<const uint8_t*>(std::memchr(at, 0xFF, end - at));
    if (!at || at + 1 == end) return false;
    if (at[1] >= FIRST_DELIMITING) return true;
  }
  return false;
}

// Table B.4: each field that is all ones leads on to a longer one.
int32_t jpc_dec_read_pass_count(jpc_stuffed_bits& bits) {
  int32_t count = 1;
  for (const int32_t width : {1, 1, 2, 5, 7}) {
    const auto field = static_cast<int32_t>(jpc_stuffed_bits_read(bits, width));
    count += field;
    if (field != (1 << width) - 1) break;
  }
  return count;
}

// Stops at more than any length can use, since the bits past the end of the data are ones for ever.
int32_t jpc_dec_read_lblock_increment(jpc_stuffed_bits& bits) {
  int32_t increment = 0;
  while (increment <= MAX_LENGTH_BITS && jpc_stuffed_bits_getbit(bits)) ++increment;
  return increment;
}

// The most passes that a code block can have: three for each of 37 bit-planes (7 guard bits, and an exponent
// of 31 less one), less two.
constexpr int32_t MOST_BLOCK_PASSES = 109;

// The passes from `first` to the end of their codeword segment, stopping short of `end`. Without termination
// or bypass, the peers take a block's passes in segments of MOST_BLOCK_PASSES, each with a length of its own
// in the packet header. Some encoders announce more passes than a block's bit-planes hold, which tier-1 then
// ignores, and their packets stay in step only when they are read the same way.
int32_t passes_in_segment(int32_t first, int32_t end, int code_block_style) {
  if (code_block_style & (JPC_STYLE_BYPASS | JPC_STYLE_TERMINATE_ALL))
    return jpc_dec_segment_passes(first, end, code_block_style);
  return std::min(end, (first / MOST_BLOCK_PASSES + 1) * MOST_BLOCK_PASSES) - first;
}

// The passes that the packet adds to an included block, with a length for each codeword segment they touch.
packet_status read_passes(packet_header& header, jpc_decoding_code_block& block) {
  const int32_t end = block.passes_included + jpc_dec_read_pass_count(header.bits);
  block.lblock = std::min(block.lblock + jpc_dec_read_lblock_increment(header.bits), MAX_LENGTH_BITS + 1);
  while (block.passes_included < end) {
    const int32_t first = block.passes_included;
    const int32_t count = passes_in_segment(first, end, header.code_block_style);
    const int32_t length_bits = block.lblock + jpc_int_log2(count);
    if (length_bits > MAX_LENGTH_BITS) return PACKET_DAMAGED;
    const uint32_t length = jpc_stuffed_bits_read(header.bits, length_bits);
    if (header.wanted && !header.tile.pieces.append({&block, nullptr, length, first, count}))
      return PACKET_NO_MEMORY;
    header.body_length += length;
    block.passes_included += count;
  }
  return PACKET_OK;
}

template <typename T>
bool save(jpc_list<saved<T>>& log, T& place) {
  return log.append({&place, place});
}

// The nodes that decoding the leaf against the threshold can change: those from it upwards that are open.
bool save_path(precinct_undo& undo, const jpc_tag_tree& tree, int32_t leaf, int32_t threshold) {
  for (int32_t i = leaf; i >= 0 && tree.nodes[i].low < threshold && !tree.nodes[i].known;
       i = tree.nodes[i].parent) {
    if (!save(undo.nodes, tree.nodes[i])) return false;
  }
  return true;
}

// Latest first, so that what was saved twice gets its first value.
template <typename T>
void put_back(const jpc_list<saved<T>>& log) {
  for (int32_t i = log.size() - 1; i >= 0; --i) *log[i].place = log[i].value;
}

packet_status read_block(packet_header& header, jpc_decoding_precinct& precinct, int32_t index) {
  jpc_decoding_code_block& block = precinct.blocks[index];
  precinct_undo* undo = header.undo;
  if (undo && !save(undo->blocks, block)) return PACKET_NO_MEMORY;
  if (block.passes_included > 0)
    return jpc_stuffed_bits_getbit(header.bits) ? read_passes(header, block) : PACKET_OK;

  const int32_t layers = header.tile.order.layer + 1;
  if (undo && !save_path(*undo, precinct.inclusion_tree, index, layers)) return PACKET_NO_MEMORY;
  if (!jpc_tag_tree_decode(precinct.inclusion_tree, index, layers, header.bits)) return PACKET_OK;
  if (undo && !save_path(*undo, precinct.zero_planes_tree, index, ZERO_PLANES_BOUND)) return PACKET_NO_MEMORY;
  if (!jpc_tag_tree_decode(precinct.zero_planes_tree, index, ZERO_PLANES_BOUND, header.bits))
    return PACKET_DAMAGED;
  block.zero_planes = jpc_tag_tree_leaf(precinct.zero_planes_tree, index).value;
  if (block.zero_planes > header.most_zero_planes) return PACKET_DAMAGED;
  return read_passes(header, block);
}

// The side of the largest aligned square of blocks around this one that is known to stay out of the layer; 1
// when there is none.
int64_t idle_square(const jpc_tag_tree& inclusion, int32_t leaf, int32_t layer) {
  int64_t side = 1;
  for (int32_t i = inclusion.nodes[leaf].parent; i >= 0 && inclusion.nodes[i].low > layer;
       i = inclusion.nodes[i].parent)
    side *= 2;
  return side;
}

// One bit can rule out any number of blocks. Stepping over them keeps the time in proportion to the bits.
packet_status read_band(packet_header& header, jpc_decoding_precinct& precinct) {
  const jpc_cell_grid& grid = precinct.layout.blocks;
  for (int64_t y = 0, next_y; y < grid.down; y = next_y) {
    next_y = grid.down;
    for (int64_t x = 0; x < grid.across;) {
      const auto index = static_cast<int32_t>(y * grid.across + x);
      if (const packet_status status = read_block(header, precinct, index); status != PACKET_OK)
        return status;
      if (header.bits.bytes->overrun) return PACKET_DAMAGED;
      const int64_t within_square = idle_square(precinct.inclusion_tree, index, header.tile.order.layer) - 1;
      x = (x | within_square) + 1;
      next_y = std::min(next_y, (y | within_square) + 1);
    }
  }
  return PACKET_OK;
}

// The tile component that a resolution of the tile belongs to.
const jpc_decoding_tile_component& component_of(const jpc_decoding_tile& tile, int32_t resolution) {
  const auto after = std::ranges::upper_bound(tile.components, resolution, std::less{},
                                              &jpc_decoding_tile_component::first_resolution);
  return after[-1];
}

packet_status read_header(packet_header& header, jpc_decoding_resolution& resolution) {
  // Encoders in the field leave the other bits of an empty packet's byte as they please, and the peers read
  // such streams whole.
  if (!jpc_stuffed_bits_getbit(header.bits)) {
    jpc_stuffed_bits_close(header.bits);
    return PACKET_OK;
  }
  const std::span<jpc_decoding_precinct> parts =
      jpc_dec_open_precinct(resolution, header.tile.order.precinct);
  if (parts.empty()) return PACKET_NO_MEMORY;
  // A block has the band's Mb bit-planes and those of the ROI shift (E.1, H.1). Its passes are not bounded:
  // some encoders announce more than its bit-planes hold, and the peers read them.
  const int roi_shift = header.undo ? component_of(header.tile, header.tile.order.owner).roi_shift : 0;
  for (int32_t b = 0; b < std::ssize(parts); ++b) {
    if (header.undo) header.most_zero_planes = resolution.bands[b].magnitude_bits + roi_shift;
    if (const packet_status status = read_band(header, parts[b]); status != PACKET_OK) return status;
  }
  jpc_stuffed_bits_close(header.bits);
  return PACKET_OK;
}

// How far the tile's bytes are above its limit, with `data` where it stands; negative while they are below.
int64_t bytes_over_limit(const jpc_decoding_tile& tile, const jpc_byte_reader& data) {
  return tile.byte_limit == JPC_NO_LIMIT ? -1 : tile.bytes_received - std::ssize(data.rest) - tile.byte_limit;
}

// Gives the pieces from `first` on their bytes. Passes whose bytes are missing or over the limit are left
// out, as are all later ones of their block. True when a piece that is all there holds a marker; bytes that
// are cut short or over the limit are as if missing, and prove nothing.
bool attach_body(jpc_decoding_tile& tile, int32_t first, jpc_byte_reader& data) {
  bool marked = false;
  for (int32_t index = first; index < tile.pieces.size(); ++index) {
    jpc_code_block_piece& piece = tile.pieces[index];
    jpc_decoding_code_block& block = *piece.block;
    const std::span<const uint8_t> bytes = jpc_get_bytes(data, piece.length);
    piece.bytes = bytes.data();
    if (data.overrun || bytes_over_limit(tile, data) > 0) continue;
    marked = marked || holds_marker(bytes);
    if (piece.first_pass != block.passes_attached) continue;
    (block.last_piece == JPC_NO_PIECE ? block.first_piece : tile.pieces[block.last_piece].next) = index;
    block.last_piece = index;
    block.passes_attached += piece.pass_count;
  }
  return marked;
}

// Steps over the marker segment when it stands at `in`, and says whether it did. SOP's number is not needed.
bool skip_marker(jpc_byte_reader& in, int code, size_t size) {
  if (jpc_peek_marker(in) != code) return false;
  jpc_get_bytes(in, size);
  return true;
}

// The current packet of the tile's order. Headers and data may be one reader. Sets `marked` when its header,
// or a codeword segment that it gives whole, holds a marker; `suspect` says that an earlier packet of the
// tile-part did.
packet_status jpc_dec_decode_packet(jpc_decoding_tile& tile, jpc_byte_reader& headers, jpc_byte_reader& data,
                                    bool wanted, bool suspect, bool& marked) {
  if (tile.packet_style & JPC_STYLE_SOP) skip_marker(data, JPC_MARKER_SOP, JPC_SOP_SIZE);
  jpc_decoding_resolution& resolution = tile.resolutions[tile.order.owner];
  const int32_t first_piece = tile.pieces.size();
  const std::span<const uint8_t> header_start = headers.rest;
  packet_header header = {tile, jpc_stuffed_bits_open(headers), resolution.code_block_style, wanted};
  if (const packet_status status = read_header(header, resolution); status != PACKET_OK) return status;
  // The header's bytes end on a byte boundary, and never on an 0xFF, whose next byte is always its own.
  marked = holds_marker(header_start.first(header_start.size() - headers.rest.size())) || marked;
  // SOP and EPH are optional even where the style announces them: some encoders leave EPH out of a few
  // headers, and the header reads the same either way. But after a marker in the tile-part's packets, a
  // missing EPH shows that the headers are being read out of step.
  const bool ended =
      !(tile.packet_style & JPC_STYLE_EPH) || skip_marker(headers, JPC_MARKER_EPH, JPC_MARKER_SIZE);
  if (!ended && (marked || suspect)) return PACKET_DAMAGED;

  if (wanted) {
    marked = attach_body(tile, first_piece, data) || marked;
  } else {
    jpc_get_bytes(data, header.body_length);
  }
  return data.overrun ? PACKET_DAMAGED : PACKET_OK;
}

// Reads the bytes at `data` as the header of the current packet, bounded as in a valid stream: damaged when
// a length field is wider than 32 bits or a block has more zero bit-planes than its band; bytes that run out
// first prove nothing. The precinct is then put back as it was, so that the packet is still to come.
packet_status look_at_header(jpc_decoding_tile& tile, const jpc_byte_reader& data) {
  jpc_decoding_resolution& resolution = tile.resolutions[tile.order.owner];
  jpc_byte_reader bytes = data;
  precinct_undo undo;
  packet_header header = {tile, jpc_stuffed_bits_open(bytes), resolution.code_block_style, false};
  header.undo = &undo;
  const packet_status status = read_header(header, resolution);
  put_back(undo.nodes);
  put_back(undo.blocks);
  return status == PACKET_DAMAGED && bytes.overrun ? PACKET_OK : status;
}

enum packet_start { NO_PACKET_DATA, PACKET_DATA, MARKER_IN_DATA };

// What stands where the tile-part's next packet would begin.
packet_start next_in_data(const jpc_decoding_tile& tile, const jpc_byte_reader& data) {
  if (tile.has_packed_headers) return tile.packed_headers.rest.empty() ? NO_PACKET_DATA : PACKET_DATA;
  if (data.rest.empty()) return NO_PACKET_DATA;
  const int marker = jpc_peek_marker(data);
  return marker == 0 || marker == JPC_MARKER_SOP || marker == JPC_MARKER_EPH ? PACKET_DATA : MARKER_IN_DATA;
}

// Whether the tile-part ends in the pair like a marker at `data`, or in it and zero bytes.
bool only_padding_follows(const jpc_byte_reader& data) {
  return std::ranges::all_of(data.rest.subspan(JPC_MARKER_SIZE), [](uint8_t byte) { return byte == 0; });
}

}  // namespace

jpc_packets_status jpc_dec_decodepkts(jpc_decoding_tile& tile, jpc_byte_reader& data, bool whole,
                                      const jpc_decoding_limits& limits, int64_t& packet_count) {
  const auto within_limits = [&] {
    return (limits.maxpkts < 0 || packet_count < limits.maxpkts) && bytes_over_limit(tile, data) < 0;
  };
  jpc_byte_reader& headers = tile.has_packed_headers ? tile.packed_headers : data;
  // The other decoders read on through a marker in a packet, and so does this one while every later packet
  // of the tile-part reads too. But where a later header cannot be decoded, the marker was damage that put
  // the packets after it out of step: the first packet that held one is then the packet that could not be
  // decoded, and the data from it on is left unread. In data that ends before its tile-part does, whatever
  // follows the cut may stand in it, and proves nothing.
  std::optional<jpc_byte_reader> first_marked;
  const auto damaged = [&] {
    if (!first_marked) return JPC_PACKETS_DAMAGED;
    if (data.overrun) return JPC_PACKETS_CUT_AFTER_MARKER;
    data = *first_marked;
    return JPC_PACKETS_DAMAGED;
  };
  for (packet_start next; (next = next_in_data(tile, data)) != NO_PACKET_DATA && within_limits();) {
    if (!std::exchange(tile.packet_due, false) && jpc_packet_order_next(&tile.order) != 0) break;
    // No header begins with such a pair, since the bit after an 0xFF is stuffed (B.10.1). Where they do not
    // even read as a header that a valid stream can hold, the data is damaged. Where the tile-part ends in
    // them, they are padding, and the packet is left to the tile's next tile-part. Otherwise they are read as
    // the packet's header, as the other decoders read them, and count as a marker in it.
    bool marked = next == MARKER_IN_DATA;
    if (marked) {
      const packet_status status = look_at_header(tile, data);
      if (status != PACKET_OK) return status == PACKET_NO_MEMORY ? JPC_PACKETS_NO_MEMORY : damaged();
      if (!whole || only_padding_follows(data)) {
        tile.packet_due = true;
        break;
      }
    }
    const bool wanted = tile.order.layer < limits.maxlyrs && tile.order.resolution <= limits.maxlvls;
    const jpc_byte_reader before = data;
    const packet_status status =
        jpc_dec_decode_packet(tile, headers, data, wanted, first_marked.has_value(), marked);
    if (marked && whole && !first_marked) first_marked = before;
    if (status != PACKET_OK) return status == PACKET_NO_MEMORY ? JPC_PACKETS_NO_MEMORY : damaged();
    ++packet_count;
  }
  return first_marked ? JPC_PACKETS_READ_THROUGH_MARKER : JPC_PACKETS_READ;
}
