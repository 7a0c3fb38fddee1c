/*
 * Builds the JP2 boxes that stand before and after the code stream, from those the caller added
 * and from defaults made out of the picture. Added boxes wait as finished bytes in the slots of
 * one collection. Assembling joins them from the inside out into a header part and a trailer part,
 * which are then written on either side of the code stream. The order of calls is fixed:
 * assembling empties the single slots, and the trailer's writer looks into the header part for the
 * length it has to patch.
 */
#include "jp2k/encode/box_writer.h"

#include <algorithm>
#include <initializer_list>

#include "jp2k/box_types.h"

namespace {

using bytes = heap_array<uint8_t>;
using byte_view = std::span<const uint8_t>;

constexpr std::array<uint8_t, 4> big_endian(uint32_t value) {
  return {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
          static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
}

// A payload size of this value gives a length field of 0: the box runs to the end of the file.
constexpr int32_t OPEN_ENDED = -JP2_BOX_HEADER_SIZE;

// The length field counts the header too: a payload of 4 bytes gives 12, and OPEN_ENDED gives -8 +
// 8 = 0.
constexpr std::array<uint8_t, JP2_BOX_HEADER_SIZE> box_header(uint32_t type, int64_t payload_size) {
  std::array<uint8_t, JP2_BOX_HEADER_SIZE> header{};
  std::ranges::copy(big_endian(payload_size + JP2_BOX_HEADER_SIZE), header.begin());
  std::ranges::copy(big_endian(type), header.begin() + 4);
  return header;
}

constexpr auto open_code_stream_box = box_header(JP2_BOX_JP2C, OPEN_ENDED);

int64_t total_size(std::initializer_list<byte_view> parts) {
  int64_t size = 0;
  for (const byte_view part : parts) size += std::ssize(part);
  return size;
}

// Null when memory runs out, as are all the makers below.
bytes join(byte_view first, std::initializer_list<byte_view> parts) {
  bytes joined = heap_array_new<uint8_t>(std::ssize(first) + total_size(parts));
  if (!joined) return joined;
  uint8_t* end = std::ranges::copy(first, joined.begin()).out;
  for (const byte_view part : parts) end = std::ranges::copy(part, end).out;
  return joined;
}

// The views may point into temporaries of the caller's expression, which live until the call has
// returned, so the payload is copied and the views are not kept.
bytes make_box(uint32_t type, std::initializer_list<byte_view> payload) {
  return join(box_header(type, total_size(payload)), payload);
}

// False, with the slot as it was, when there is nothing to store.
bool store(bytes& slot, bytes boxes) {
  if (!boxes) return false;
  slot = std::move(boxes);
  return true;
}

// ---- Adding ----

struct box_place {
  uint32_t type;
  jp2_box_slot slot;
  bool appended = false;  // otherwise a second box replaces the first
};

box_place place_of(uint32_t type) {
  static constexpr box_place places[] = {
      {JP2_BOX_JP, JP2_SLOT_JP},
      {JP2_BOX_FTYP, JP2_SLOT_FTYP},
      {JP2_BOX_JP2H, JP2_SLOT_JP2H},
      {JP2_BOX_IHDR, JP2_SLOT_IHDR},
      {JP2_BOX_BPCC, JP2_SLOT_BPCC},
      {JP2_BOX_COLR, JP2_SLOT_COLR, true},
      {JP2_BOX_PCLR, JP2_SLOT_PCLR},
      {JP2_BOX_CMAP, JP2_SLOT_CMAP},
      {JP2_BOX_CDEF, JP2_SLOT_CDEF},
      {JP2_BOX_RES, JP2_SLOT_RES},
      {JP2_BOX_RESC, JP2_SLOT_RESC},
      {JP2_BOX_RESD, JP2_SLOT_RESD},
      {JP2_BOX_JP2C, JP2_SLOT_JP2C},
      {JP2_BOX_JP2I, JP2_SLOT_JP2I},
      {JP2_BOX_XML, JP2_SLOT_XML, true},
      {JP2_BOX_UUID, JP2_SLOT_UUID, true},
      {JP2_BOX_UINF, JP2_SLOT_UINF, true},
      {JP2_BOX_ULST, JP2_SLOT_ULST},
      {JP2_BOX_URL, JP2_SLOT_URL},
      {JP2_HEADER_GROUP, JP2_SLOT_HEADER},
      {JP2_TRAILER_GROUP, JP2_SLOT_TRAILER},
  };
  const box_place* place = std::ranges::find(places, type, &box_place::type);
  // An unknown type keeps its own code and queues up in the shared last slot, in the order of
  // adding.
  return place == std::end(places) ? box_place{type, JP2_SLOT_OTHER, true} : *place;
}

// Wraps the waiting 'ulst' and 'url ' boxes in a 'uinf' box.
bool jp2_uinf_assemble(jp2_box_collection& boxes) {
  bytes& list = boxes[JP2_SLOT_ULST];
  bytes& url = boxes[JP2_SLOT_URL];
  if (!list && !url) return true;
  bytes& group = boxes[JP2_SLOT_UINF];
  // The new group goes behind those already made. join copies into a fresh array before store
  // replaces the slot, so `group` can be both source and target, and a failure leaves the pair
  // waiting.
  if (!store(group, join(group, {box_header(JP2_BOX_UINF, total_size({list, url})), list, url})))
    return false;
  list = {};
  url = {};
  return true;
}

// ---- Defaults ----

bool depths_differ(const jp2k_picture& picture) {
  return std::ranges::any_of(picture.components, [&](const jpc_siz_component& component) {
    return jpc_depth_byte(component) != jpc_depth_byte(picture.components[0]);
  });
}

bytes jp2_bpcc_default(const jp2k_picture& picture) {
  const bytes depths = heap_array_new<uint8_t>(picture.components.size());
  if (!depths) return {};
  std::ranges::transform(picture.components, depths.begin(), jpc_depth_byte);
  return make_box(JP2_BOX_BPCC, {depths});
}

// Three components count as sRGB, and any other number, such as 1 or 4, as greyscale.
bytes jp2_colr_default(const jp2k_picture& picture) {
  constexpr uint32_t SRGB = 16;
  constexpr uint32_t GREYSCALE = 17;
  constexpr uint8_t method_precedence_approximation[] = {JP2_COLOUR_ENUMERATED, 0, 0};
  return make_box(JP2_BOX_COLR,
                  {method_precedence_approximation, big_endian(picture.size.csize == 3 ? SRGB : GREYSCALE)});
}

bytes jp2_ihdr_default(const jp2_box_collection& boxes, const jp2k_picture& picture) {
  constexpr uint8_t SEE_BPCC = 255;
  constexpr uint8_t COMPRESSION_TYPE = 7;
  constexpr uint8_t COLOUR_SPACE_KNOWN = 0;
  const jpc_rect image = jpc_image_rect(picture.size);
  // The field has only two bytes: 3 components give 0, 0, 0, 3, of which the last two are used.
  const std::array component_count = big_endian(picture.size.csize);
  const uint8_t depth = boxes[JP2_SLOT_BPCC] ? SEE_BPCC : jpc_depth_byte(picture.components[0]);
  const bool has_property_rights = static_cast<bool>(boxes[JP2_SLOT_JP2I]);
  const uint8_t last_fields[] = {depth, COMPRESSION_TYPE, COLOUR_SPACE_KNOWN, has_property_rights};
  return make_box(JP2_BOX_IHDR, {big_endian(image.height()), big_endian(image.width()),
                                 std::span(component_count).last(2), last_fields});
}

// ---- Assembling ----

bool jp2_jp2h_assemble(jp2_box_collection& boxes, const jp2k_picture& picture) {
  bytes &ihdr = boxes[JP2_SLOT_IHDR], &bpcc = boxes[JP2_SLOT_BPCC], &colr = boxes[JP2_SLOT_COLR];
  bytes &res = boxes[JP2_SLOT_RES], &resc = boxes[JP2_SLOT_RESC], &resd = boxes[JP2_SLOT_RESD];
  if (!bpcc && depths_differ(picture) && !store(bpcc, jp2_bpcc_default(picture))) return false;
  if (!colr && !store(colr, jp2_colr_default(picture))) return false;
  // A caller's own 'res' wins, and loose 'resc' and 'resd' boxes are then left out.
  if (!res && (resc || resd) && !store(res, make_box(JP2_BOX_RES, {resc, resd}))) return false;
  // Has to follow the 'bpcc' step, as a filled slot there changes the depth byte.
  if (!ihdr && !store(ihdr, jp2_ihdr_default(boxes, picture))) return false;
  return store(boxes[JP2_SLOT_JP2H],
               make_box(JP2_BOX_JP2H, {ihdr, bpcc, colr, boxes[JP2_SLOT_PCLR], boxes[JP2_SLOT_CMAP],
                                       boxes[JP2_SLOT_CDEF], res}));
}

bytes jp2_header_group_assemble(jp2_box_collection& boxes, const jp2k_picture& picture) {
  constexpr std::array brand = big_endian(jp2_four_characters("jp2 "));
  constexpr std::array minor_version = big_endian(0);
  bytes &signature = boxes[JP2_SLOT_JP], &ftyp = boxes[JP2_SLOT_FTYP], &jp2h = boxes[JP2_SLOT_JP2H];
  if (!signature && !store(signature, make_box(JP2_BOX_JP, {big_endian(JP2_SIGNATURE)}))) return {};
  if (!ftyp && !store(ftyp, make_box(JP2_BOX_FTYP, {brand, minor_version, brand}))) return {};
  // A ready 'jp2h' is taken whole: boxes added separately for its inside are not merged into it.
  if (!jp2h && !jp2_jp2h_assemble(boxes, picture)) return {};
  // A caller's 'jp2c' without a payload would leave the code stream outside any box.
  const bytes& jp2c = boxes[JP2_SLOT_JP2C];
  // With one component and no added boxes this makes 12 + 20 + 45 + 8 = 85 bytes, the last 8 being
  // the open head.
  return join(signature,
              {ftyp, jp2h, jp2c.size() > JP2_BOX_HEADER_SIZE ? byte_view(jp2c) : open_code_stream_box});
}

bytes jp2_trailer_group_assemble(jp2_box_collection& boxes) {
  // A last 'ulst' or 'url ' may still be waiting. In the join below, the order of adding survives
  // only within a slot.
  if (!jp2_uinf_assemble(boxes)) return {};
  return join(boxes[JP2_SLOT_JP2I],
              {boxes[JP2_SLOT_XML], boxes[JP2_SLOT_UUID], boxes[JP2_SLOT_UINF], boxes[JP2_SLOT_OTHER]});
}

int write_part(jpc_stream* out, const bytes& part) {
  return jpc_stream_write_buffered(out, part, 0, part.size());
}

// A length of 0 would hide the trailer from readers, as part of the code stream.
int close_code_stream_box(jpc_stream* out, byte_view header) {
  // The header is written from position 0, so an offset in it is also a position in the stream:
  // with 85 bytes the length field is at 77. A header that does not end in the open head is left
  // alone.
  const int64_t start = std::ssize(header) - JP2_BOX_HEADER_SIZE;
  const bool is_open = start >= 0 && std::ranges::equal(header.subspan(start), open_code_stream_box);
  return is_open ? jpc_stream_patch_length(out, start, 0) : 0;
}

}  // namespace

bool jp2_box_collection_add(jp2_box_collection& boxes, const jp2k_box& box) {
  // The one negative size allowed is OPEN_ENDED. A size of 0 needs no data and gives a bare
  // header.
  if (box.size < 0 ? box.size != OPEN_ENDED : box.size > 0 && !box.data) return false;
  const byte_view payload(box.data, std::max(box.size, 0));
  const box_place place = place_of(box.type);
  bytes& slot = boxes[place.slot];
  if (place.slot == JP2_SLOT_HEADER || place.slot == JP2_SLOT_TRAILER) return store(slot, join(payload, {}));

  // A second 'ulst' or 'url ' closes the pair before it: after 'ulst', 'url ', 'ulst' the first
  // two become a 'uinf' and the third waits. A ready-made 'uinf' also closes a waiting pair, which
  // keeps the groups in the order of adding.
  const bool second_of_a_pair = (place.slot == JP2_SLOT_ULST || place.slot == JP2_SLOT_URL) && slot;
  if ((second_of_a_pair || place.slot == JP2_SLOT_UINF) && !jp2_uinf_assemble(boxes)) return false;
  return store(slot, join(place.appended ? slot : byte_view(), {box_header(box.type, box.size), payload}));
}

int64_t jp2_box_collection_assemble(jp2_box_collection& boxes, const jp2k_picture& picture) {
  bytes header = std::move(boxes[JP2_SLOT_HEADER]);
  bytes trailer = std::move(boxes[JP2_SLOT_TRAILER]);
  // A caller's group replaces all that would have been built for its part, single boxes included.
  if (!header && !store(header, jp2_header_group_assemble(boxes, picture))) return -1;
  if (!trailer && !store(trailer, jp2_trailer_group_assemble(boxes))) return -1;
  const int64_t size = total_size({header, trailer});
  // Both parts are held outside the collection at this point, so clearing it frees just the single
  // boxes.
  boxes = {};
  boxes[JP2_SLOT_HEADER] = std::move(header);
  boxes[JP2_SLOT_TRAILER] = std::move(trailer);
  return size;
}

int jp2_write_header(const jp2_box_collection& boxes, jpc_stream* out) {
  // The medium may stand anywhere, and the lengths are patched later by their positions from its start.
  return jpc_stream_rewind(out) < 0 ? -1 : write_part(out, boxes[JP2_SLOT_HEADER]);
}

int jp2_write_trailer(const jp2_box_collection& boxes, jpc_stream* out) {
  const bytes& trailer = boxes[JP2_SLOT_TRAILER];
  // Patched while the code stream is still the last thing written. Without a trailer the length
  // stays 0, as the box then does run to the end of the file.
  if (trailer.size() > 0 && close_code_stream_box(out, boxes[JP2_SLOT_HEADER]) < 0) return -1;
  return write_part(out, trailer) < 0 ? -1 : jpc_stream_flush(out);
}
