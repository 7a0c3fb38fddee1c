// Reads the LSE segments of JPEG-LS (T.87 C.2.4.1).

#include "jpeg/decode/paths.h"
#include "jpeg/decode/segments.h"
#include "jpeg/ls/mapping.h"
#include "jpeg/ls/parameters.h"

namespace {

// Each of the five values is overwritten, zeros included, so a later segment replaces an earlier
// one entirely. The order of the list is the order of the 16-bit fields in the stream.
void read_presets(jpeg_decoder& decoder) {
  decoder.dec_flags |= JPEG_DEC_LS_PRESETS;
  jpegls_presets& presets = decoder.ls_presets;
  for (int32_t* field : {&presets.maxval, &presets.t1, &presets.t2, &presets.t3, &presets.reset})
    *field = jpeg_dec_read_u16(decoder.stream);
}

bool read_mapping_table(jpeg_decoder& decoder, int32_t segment_length) {
  // The two bytes of the length itself, the kind, the table's id and its width. A length of 20
  // leaves 15 bytes of entries.
  constexpr int32_t bytes_before_entries = 5;
  const int32_t id = jpeg_dec_read_u8(decoder.stream);
  const int32_t width = jpeg_dec_read_u8(decoder.stream);
  // Made for the first table and kept for later ones. Its 256 slots cover every value of the
  // one-byte id, and a repeated id replaces the earlier table.
  if (!decoder.maps) decoder.maps = heap_array_new<jpegls_mapping_table>(JPEGLS_MAPPING_TABLE_IDS);
  heap_array<uint8_t> bytes = heap_array_new<uint8_t>(segment_length - bytes_before_entries);
  if (width == 0 || !decoder.maps || !bytes) return false;
  for (uint8_t& byte : bytes) byte = jpeg_dec_read_u8(decoder.stream);
  decoder.maps[id] = {width, std::move(bytes)};
  return true;
}

}  // namespace

bool jpeg_dec_read_lse(jpeg_decoder& decoder) {
  // The length counts its own two bytes and the kind, which have been read before the skip.
  constexpr int32_t bytes_with_id = 3;
  const int32_t length = jpeg_dec_read_u16(decoder.stream);
  switch (jpeg_dec_read_u8(decoder.stream)) {
    case JPEGLS_LSE_PRESETS: read_presets(decoder); return true;
    case JPEGLS_LSE_MAPPING_TABLE: return read_mapping_table(decoder, length);
    // Nothing is stuffed within a segment, so the search for the next marker must not run through it.
    default: jpeg_dec_skip(decoder.stream, length - bytes_with_id); return true;
  }
}
