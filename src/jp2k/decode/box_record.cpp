/*
 * Converts box contents between bytes and typed fields, in both directions. The KINDS table ties a
 * box type to its flags and its parser, and jp2_box_create looks the kind up there, so the reader
 * and jp2_box_write act on the same entry. For writing, the variant's current alternative selects
 * the put_fields overload. Each overload must keep the field order of its parser, or written boxes
 * would not read back.
 */
#include "jp2k/decode/box_record.h"

#include <algorithm>

namespace {

jp2_box_fields parse_signature(jpc_byte_reader& in) { return jp2_signature_fields{jpc_get_u32(in)}; }

jp2_box_fields parse_ftyp(jpc_byte_reader& in) {
  // Braced initialisers are evaluated from left to right, so the reads follow the order of the
  // fields. The other parsers here rely on this too.
  jp2_ftyp_fields ftyp = {jpc_get_u32(in), jpc_get_u32(in)};
  while (in.rest.size() >= 4 && ftyp.code_count < ftyp.compatibility_codes.size())
    ftyp.compatibility_codes[ftyp.code_count++] = jpc_get_u32(in);
  // A payload of 140 bytes holds 8 bytes of fixed fields and 33 codes: 32 are stored, 4 bytes
  // remain and the box is refused. One to three stray bytes at the end are ignored.
  in.overrun |= in.rest.size() >= 4;  // more codes than the record holds
  return ftyp;
}

jp2_box_fields parse_ihdr(jpc_byte_reader& in) {
  return jp2_ihdr_fields{jpc_get_u32(in), jpc_get_u32(in), jpc_get_u16(in), jpc_get_u8(in),
                         jpc_get_u8(in),  jpc_get_u8(in),  jpc_get_u8(in)};
}

// The whole payload is taken as depths, one byte each, so this parser cannot overrun. The count is
// not compared with the image header's.
jp2_box_fields parse_bpcc(jpc_byte_reader& in) { return jp2_bpcc_fields{in.rest}; }

jp2_box_fields parse_colr(jpc_byte_reader& in) {
  jp2_colr_fields colr = {jpc_get_u8(in), jpc_get_u8(in), jpc_get_u8(in)};
  // The method decides what follows the three fixed bytes. With any other method the remaining
  // bytes stay unread, and that is no error.
  if (colr.method == JP2_COLOUR_ENUMERATED) colr.colour_space = jpc_get_u32(in);
  if (colr.method == JP2_COLOUR_ICC) colr.profile = in.rest;
  return colr;
}

// An entry without a parser is still a known kind: its contents are skipped, or kept as raw bytes
// when boxes are being collected. Non-zero flags stop both reading and writing after the header.
constexpr jp2_box_kind KINDS[] = {
    {JP2_BOX_JP, "Signature (JP)", 0, parse_signature},
    {JP2_BOX_FTYP, "File Type (FTYP)", 0, parse_ftyp},
    {JP2_BOX_JP2H, "JP2 Header (JP2H)", JP2_BOX_SUPER},
    {JP2_BOX_IHDR, "Image Header (IHDR)", 0, parse_ihdr},
    {JP2_BOX_BPCC, "Bits Per Component (BPCC)", 0, parse_bpcc},
    {JP2_BOX_COLR, "Color Specification (COLR)", 0, parse_colr},
    {JP2_BOX_PCLR, "Palette (PCLR)"},
    {JP2_BOX_CMAP, "Component Mapping (CMAP)"},
    {JP2_BOX_CDEF, "Channel Definition (CDEF)"},
    {JP2_BOX_RES, "Resolution (RES)", JP2_BOX_SUPER},
    {JP2_BOX_RESC, "Capture Resolution (RESC)"},
    {JP2_BOX_RESD, "Default Display Resolution (RESD)"},
    {JP2_BOX_JP2C, "Contiguous Code Stream (JP2C)", JP2_BOX_NOPAYLOAD},
    {JP2_BOX_JP2I, "Intellectual Property (JP2I)"},
    {JP2_BOX_XML, "XML (XML)"},
    {JP2_BOX_UUID, "UUID (UUID)"},
    {JP2_BOX_UINF, "UUID Info (UINF)", JP2_BOX_SUPER},
    {JP2_BOX_ULST, "UUID List (ULST)"},
    {JP2_BOX_URL, "URL (URL)"},
};
// Has no flags and no parser, so an unfamiliar box is passed over by its length. The record keeps
// the type from the file, not the 0 here.
constexpr jp2_box_kind UNKNOWN_KIND = {0, "Unknown"};

// A stream remembers its failure, so these leave the checking to their caller.
void put_bytes(jpc_stream* out, std::span<const uint8_t> bytes) {
  jpc_stream_write(out, bytes.data(), static_cast<int32_t>(bytes.size()));
}

// A record without parsed fields contributes no contents, so its box is written as a bare header.
void put_fields(jpc_stream*, std::monostate) {}

void put_fields(jpc_stream* out, const jp2_signature_fields& fields) { jpc_put_u32(out, fields.signature); }

void put_fields(jpc_stream* out, const jp2_ftyp_fields& ftyp) {
  jpc_put_u32(out, ftyp.brand);
  jpc_put_u32(out, ftyp.minor_version);
  // Only the codes in use are written, not all 32 places.
  for (const uint32_t code : std::span(ftyp.compatibility_codes).first(ftyp.code_count))
    jpc_put_u32(out, code);
}

void put_fields(jpc_stream* out, const jp2_ihdr_fields& ihdr) {
  jpc_put_u32(out, ihdr.height);
  jpc_put_u32(out, ihdr.width);
  jpc_put_u16(out, ihdr.component_count);
  put_bytes(out,
            std::array{ihdr.depth, ihdr.compression, ihdr.colour_space_unknown, ihdr.intellectual_property});
}

void put_fields(jpc_stream* out, const jp2_bpcc_fields& bpcc) { put_bytes(out, bpcc.depths); }

void put_fields(jpc_stream* out, const jp2_colr_fields& colr) {
  put_bytes(out, std::array{colr.method, colr.precedence, colr.approximation});
  // The same two tests as in parse_colr, so only the part that belongs to the method is written.
  if (colr.method == JP2_COLOUR_ENUMERATED) jpc_put_u32(out, colr.colour_space);
  if (colr.method == JP2_COLOUR_ICC) put_bytes(out, colr.profile);
}

int put_header(const jp2_box_record& box, jpc_stream* out) {
  // A negative length is written as 0, which the reader takes as running to the end. Otherwise the
  // header is counted in: 12 bytes of contents give 20.
  jpc_put_u32(out, box.content_length < 0 ? 0 : box.content_length + JP2_BOX_HEADER_SIZE);
  // Checking the last write is enough, since the stream remembers an earlier failure.
  return jpc_put_u32(out, box.type);
}

}  // namespace

// The result refers to a constant table, so records can keep its address for as long as the
// program runs.
const jp2_box_kind& jp2_box_kind_lookup(uint32_t type) {
  const jp2_box_kind* kind = std::ranges::find(KINDS, type, &jp2_box_kind::type);
  return kind == std::end(KINDS) ? UNKNOWN_KIND : *kind;
}

int jp2_box_write(jp2_box_record& box, jpc_stream* stream) {
  // For these kinds content_length is written as it stands, so the caller has to set it beforehand
  // or leave it at -1.
  if (box.kind->flags != 0) return put_header(box, stream);

  // The length precedes the contents but is known only once they are written. The fields therefore
  // go to a memory stream first, whose position gives the length, and are copied behind the header
  // after a rewind.
  const jpc_stream_ptr payload = jpc_stream_memopen(nullptr, 0);
  if (!payload) return -1;
  std::visit([&](const auto& fields) { put_fields(payload.get(), fields); }, box.fields);
  const int32_t length = jpc_stream_tell(payload.get());
  if (length < 0 || jpc_stream_rewind(payload.get()) < 0) return -1;
  box.content_length = length;
  return put_header(box, stream) < 0 ? -1 : jpc_stream_copy(stream, payload.get(), length);
}

const jp2_channel_definition* jp2_cdef_find(std::span<const jp2_channel_definition> definitions,
                                            uint16_t channel) {
  const auto found = std::ranges::find(definitions, channel, &jp2_channel_definition::channel);
  // If a channel is listed twice, the first entry counts. The pointer leads into the caller's span
  // and is valid no longer than that is.
  return found == definitions.end() ? nullptr : &*found;
}
