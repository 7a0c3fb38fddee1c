// Each setter lists the fields of its chunk, and one routine makes the record of them.

#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "png/codec_state.h"
#include "png/encode/chunks.h"
#include "png/png.h"

namespace {

// A run of bytes. A null or a negative size, which come from a caller's bad argument, refuse the chunk.
struct field {
  const void* data;
  int64_t size;
};

// Lives until the end of the call that it is an argument of.
template <int Size>
struct number {
  uint8_t bytes[Size];

  explicit number(int32_t value) { png_store_number(bytes, Size, value); }
  operator field() const { return {bytes, Size}; }
};

using u8 = number<1>;
using u16 = number<2>;
using u32 = number<4>;

// Null text becomes a null field, which make_record refuses, so strlen never sees it.
field unterminated(const char* text) { return {text, text ? static_cast<int64_t>(std::strlen(text)) : 0}; }
// Counts the closing NUL, which separates the strings inside a chunk: "Title" gives 6 bytes.
field terminated(const char* text) { return {text, unterminated(text).size + 1}; }
// Points at the value itself, which must live until make_record has copied it; a temporary in the
// same full expression does.
field native(const auto& value) { return {&value, sizeof value}; }

// Checks and adds up the sizes first, then allocates once and copies the fields end to end. An
// empty text passes, as its pointer is not null, but null data is refused even with size 0.
heap_object<png_chunk_record> make_record(png_chunk_kind kind, std::initializer_list<field> fields) {
  int64_t size = 0;
  for (const field& each : fields) {
    if (!each.data || each.size < 0) return nullptr;
    size += each.size;
  }
  heap_object<png_chunk_record> record = png_chunk_record_new(kind, size);
  if (!record) return nullptr;
  uint8_t* end = record->data.data();
  for (const field& each : fields) end = std::copy_n(static_cast<const uint8_t*>(each.data), each.size, end);
  return record;
}

// What the chunk writers rely on.
bool is_well_formed(const png_chunk_record& record) {
  // The sizes of PLTE and tRNS depend on the image header, so png_enc_chunks_fit checks them at
  // encode time.
  switch (record.kind) {
    case PNG_KIND_BKGD: return record.size == sizeof(png_queued_color);
    case PNG_KIND_SBIT: return record.size == PXCR_MAX_CHANNELS;
    case PNG_KIND_ICCP:
    case PNG_KIND_ITXT:
    case PNG_KIND_ZTXT: return png_locate_compressed_part(record).valid;
    case PNG_KIND_USER: {
      // The head must be complete before png_user_head_of copies it out.
      if (record.bytes().size() < sizeof(png_queued_user_head)) return false;
      const png_chunk_location location = png_user_head_of(record).location;
      return location == PNG_BEFORE_IMAGE_DATA || location == PNG_AFTER_IMAGE_DATA;
    }
    default: return png_chunk_type_of_kind(record.kind) != -1;
  }
}

png_status queue(png_codec_state* state, png_chunk_kind kind, std::initializer_list<field> fields) {
  return png_enc_queue_chunk(state, make_record(kind, fields));
}

}  // namespace

// The setters here end in this gate or fail before it. It owns the record, so a refused one is
// freed on return, and the null of a failed make_record is refused here too.
png_status png_enc_queue_chunk(png_codec_state* state, heap_object<png_chunk_record> record) {
  png_enc_state* encoder = png_encoder_of(state);
  if (!encoder || !record || !is_well_formed(*record)) return PNG_FAILED;
  return png_chunk_list_append(&encoder->chunks, std::move(record));
}

// Three bytes an entry, multiplied in 64 bits so that a huge count cannot wrap. The limit on
// entries waits for the encode, when the bit depth is known.
png_status png_enc_set_palette(png_codec_state* state, const uint8_t* entries, int32_t count) {
  return queue(state, PNG_KIND_PLTE, {{entries, int64_t{3} * count}});
}

// Stored as given, so the caller does the scaling: PNG holds gamma times 100000, for instance
// 45455 for 1/2.2.
png_status png_enc_set_image_gamma(png_codec_state* state, int32_t gamma) {
  return queue(state, PNG_KIND_GAMA, {u32(gamma)});
}

png_status png_enc_set_primary_chromaticities(png_codec_state* state, int32_t white_x, int32_t white_y,
                                              int32_t red_x, int32_t red_y, int32_t green_x, int32_t green_y,
                                              int32_t blue_x, int32_t blue_y) {
  return queue(state, PNG_KIND_CHRM,
               {u32(white_x), u32(white_y), u32(red_x), u32(red_y), u32(green_x), u32(green_y), u32(blue_x),
                u32(blue_y)});
}

png_status png_enc_set_standard_rgb(png_codec_state* state, int32_t intent) {
  return queue(state, PNG_KIND_SRGB, {u8(intent)});
}

// The profile is queued uncompressed; png_enc_write_compressed later keeps the name and the method
// byte as they are and deflates the rest.
png_status png_enc_set_embedded_icc_profile(png_codec_state* state, const char* name, const uint8_t* profile,
                                            int32_t length) {
  return queue(state, PNG_KIND_ICCP, {terminated(name), u8(PNG_METHOD_DEFLATE), {profile, length}});
}

png_status png_enc_set_textual_data(png_codec_state* state, const char* keyword, const char* text) {
  return queue(state, PNG_KIND_TEXT, {terminated(keyword), unterminated(text)});
}

png_status png_enc_set_compressed_textual_data(png_codec_state* state, const char* keyword,
                                               const char* text) {
  return queue(state, PNG_KIND_ZTXT, {terminated(keyword), u8(PNG_METHOD_DEFLATE), unterminated(text)});
}

// The language and the translated keyword may be empty but not null. The method byte is present
// even when the flag is 0 and the text goes out plain.
png_status png_enc_set_unicode_textual_data(png_codec_state* state, const char* keyword, int32_t compressed,
                                            const char* language, const char* translated_keyword,
                                            const char* text) {
  return queue(state, PNG_KIND_ITXT,
               {terminated(keyword), u8(compressed), u8(PNG_METHOD_DEFLATE), terminated(language),
                terminated(translated_keyword), unterminated(text)});
}

png_status png_enc_set_physical_pixel_dimensions(png_codec_state* state, int32_t x, int32_t y, int32_t unit) {
  return queue(state, PNG_KIND_PHYS, {u32(x), u32(y), u8(unit)});
}

png_status png_enc_set_transparency_plt(png_codec_state* state, const uint8_t* alphas, int32_t count) {
  return queue(state, PNG_KIND_TRNS, {{alphas, count}});
}

// The colour is queued as full integers, since bit depth and colour type are known only at encode
// time. write_color then cuts it: red 300 at depth 8 becomes 300 & 255 = 44.
png_status png_enc_set_transparency(png_codec_state* state, int32_t red, int32_t green, int32_t blue) {
  heap_object<png_chunk_record> record =
      make_record(PNG_KIND_TRNS, {native(png_queued_color{red, green, blue})});
  // Lets png_enc_chunks_fit refuse a colour where a palette image needs a list of alphas.
  if (record) record->queued_color = true;
  return png_enc_queue_chunk(state, std::move(record));
}

png_status png_enc_set_background(png_codec_state* state, int32_t red, int32_t green, int32_t blue) {
  return queue(state, PNG_KIND_BKGD, {native(png_queued_color{red, green, blue})});
}

png_status png_enc_set_significant_bits(png_codec_state* state, int32_t s0, int32_t s1, int32_t s2,
                                        int32_t s3) {
  // All four are queued; the writer takes the first 3 for a palette image, else one for each
  // channel.
  return queue(state, PNG_KIND_SBIT, {u8(s0), u8(s1), u8(s2), u8(s3)});
}

png_status png_enc_set_suggested_palette(png_codec_state* state, const char* name, int32_t depth,
                                         const uint8_t* entries, int32_t length) {
  if (depth != 8 && depth != 16) return PNG_FAILED;
  // Depth 8 gives 4 * 8 / 8 + 2 = 6 bytes, depth 16 gives 10.
  const int32_t entry_size = 4 * depth / 8 + 2;  // red, green, blue, alpha and a 16-bit frequency
  // A negative multiple such as -6 passes here, but make_record refuses its size.
  if (length % entry_size != 0) return PNG_FAILED;
  return queue(state, PNG_KIND_SPLT, {terminated(name), u8(depth), {entries, length}});
}

png_status png_enc_set_histogram(png_codec_state* state, const uint16_t* values, int32_t count) {
  heap_object<png_chunk_record> record = png_chunk_record_new(PNG_KIND_HIST, int64_t{2} * count);
  if (!record || !values) return PNG_FAILED;
  // Stored number by number, since a plain copy would keep the byte order of the machine.
  for (int32_t i = 0; i < count; ++i) png_store_number(&record->data[2 * i], 2, values[i]);
  return png_enc_queue_chunk(state, std::move(record));
}

png_status png_enc_set_last_modification_time(png_codec_state* state, int32_t year, int32_t month,
                                              int32_t day, int32_t hour, int32_t minute, int32_t second) {
  return queue(state, PNG_KIND_TIME, {u16(year), u8(month), u8(day), u8(hour), u8(minute), u8(second)});
}

png_status png_enc_set_user_data(png_codec_state* state, png_chunk_type type, const uint8_t* data,
                                 int32_t length, int32_t location) {
  // The head serves the queue only: the writer selects records by its location and strips it from
  // the data. A location other than the two known ones is refused by is_well_formed.
  const png_queued_user_head head{png_chunk_location{location}, type};
  return queue(state, PNG_KIND_USER, {native(head), {data, length}});
}
