// The stream of one encode: a frame of one scan, and the marker segments around it (T.81 Annex B, T.87 Annex
// C).

#include <initializer_list>

#include "jpeg/encode/encoder.h"
#include "jpeg/encode/scans.h"
#include "jpeg/ls/parameters.h"
#include "jpeg/markers.h"
#include "jpeg/tables.h"

namespace {

// The largest precision whose lossless differences the DC table of T.81 K.3 covers.
constexpr int32_t STANDARD_TABLE_PRECISION = 11;

// The contents of one segment. The longest is a DHT of 255 symbols.
struct segment {
  // The id byte, the counts by code length and the symbols. Nothing checks this bound on
  // appending, so a longer kind of segment needs a larger array.
  std::array<uint8_t, 1 + JPEG_MAX_CODE_LENGTH + 255> bytes{};
  int32_t size = 0;
};

void append(segment& contents, std::initializer_list<int> bytes) {
  // Each int is cut to its low byte, so wider values must be split by the caller, high byte first.
  for (const int byte : bytes) contents.bytes[contents.size++] = byte;
}

segment segment_of(std::initializer_list<int> bytes) {
  segment contents;
  append(contents, bytes);
  return contents;
}

// Both halves must be below 16: sampling factors of 2 and 2 give 0x22.
constexpr int nibbles(int high, int low) { return high << 4 | low; }

void write_marker(const jpeg_encoder* encoder, uint8_t code) {
  // With JPEG_ENC_NO_MARKERS set, SOI and EOI go the same way as the segments, and only
  // entropy-coded data reaches the output.
  if (!(encoder->flags & JPEG_ENC_NO_MARKERS)) jpeg_enc_put_marker(encoder->out, code);
}

void write_segment(const jpeg_encoder* encoder, uint8_t code, const segment& contents) {
  if (encoder->flags & JPEG_ENC_NO_MARKERS) return;
  jpeg_enc_put_marker(encoder->out, code);
  // The length counts its own two bytes but not the marker: the 65 bytes of a DQT are announced as
  // 67.
  jpeg_enc_put_u16(encoder->out, 2 + contents.size);
  jpeg_enc_put_bytes(encoder->out, contents.bytes.data(), contents.size);
}

// The frame and scan headers both take their ids from here, because a scan names its components by
// the ids that the frame gave them.
int component_id(const jpeg_encoder* encoder, int component) {
  return component + (encoder->flags & JPEG_ENC_LOSSLESS ? 0 : 1);
}

// The first id serves a single component; frames of more components have a second one for chroma.
int table_ids_in_use(const jpeg_encoder* encoder) { return encoder->ncomps > 1 ? 2 : 1; }

void jpeg_enc_write_app0(const jpeg_encoder* encoder) {
  segment jfif = segment_of({'J', 'F', 'I', 'F', 0});
  append(jfif, {1, 1});           // version
  append(jfif, {0, 0, 1, 0, 1});  // no unit, square pixels
  append(jfif, {0, 0});           // no thumbnail
  write_segment(encoder, JPEG_APP0, jfif);
}

// Tells four components of ink from colour with alpha.
void jpeg_enc_write_app14(const jpeg_encoder* encoder) {
  constexpr int untransformed = 0;
  constexpr int ycck = 2;
  segment adobe = segment_of({'A', 'd', 'o', 'b', 'e'});
  append(adobe, {0, 100});      // version
  append(adobe, {0, 0, 0, 0});  // flags
  // The tile code turns CMYK into YCCK for the DCT, and a decoder must know to undo that. Other
  // frames are marked as untransformed.
  append(adobe, {jpeg_enc_is_dct(encoder) ? ycck : untransformed});
  write_segment(encoder, JPEG_APP14, adobe);
}

void jpeg_enc_write_dqt(const jpeg_encoder* encoder, int id) {
  // The high four bits of this byte are 0, which announces entries of one byte; divisors up to 127
  // fit. They are stored in natural order and sent in zigzag order.
  segment table = segment_of({id});
  for (int position = 0; position < 64; ++position)
    append(table, {encoder->quant[id][JPEG_ZIGZAG[position]]});
  write_segment(encoder, JPEG_DQT, table);
}

void jpeg_enc_write_sof(const jpeg_encoder* encoder, uint8_t code) {
  const int32_t width = encoder->image->width;
  const int32_t height = encoder->image->height;
  segment frame =
      segment_of({encoder->precision, height >> 8, height & 0xFF, width >> 8, width & 0xFF, encoder->ncomps});
  for (int component = 0; component < encoder->ncomps; ++component) {
    // Only the first component has the encoder's sampling factors. With 2 by 2 there and 1 by 1
    // for the rest, chroma has half the resolution each way.
    const int factors = component == 0 ? nibbles(encoder->h_samp, encoder->v_samp) : nibbles(1, 1);
    append(frame, {component_id(encoder, component), factors, jpeg_enc_table_of(encoder, component)});
  }
  write_segment(encoder, code, frame);
}

// Also makes the table the one that the scan is coded with.
void jpeg_enc_write_dht(jpeg_encoder* encoder, const jpeg_huff_spec& spec, jpeg_enc_table_class table_class,
                        int id) {
  (table_class == JPEG_ENC_DC ? encoder->dc_tables : encoder->ac_tables)[id] = jpeg_huff_enc_table_new(spec);
  segment table = segment_of({nibbles(table_class, id)});
  // The counts of codes by length come first, then the symbols in order of code; a decoder
  // rebuilds the codes from these alone.
  for (const uint8_t count : spec.counts) append(table, {count});
  for (int i = 0; i < jpeg_huff_spec_size(spec); ++i) append(table, {spec.symbols[i]});
  write_segment(encoder, JPEG_DHT, table);
}

// The last three bytes mean something else in each kind of frame.
void jpeg_enc_write_sos(const jpeg_encoder* encoder, std::initializer_list<int> parameters) {
  segment scan = segment_of({encoder->ncomps});
  for (int component = 0; component < encoder->ncomps; ++component) {
    const int id = jpeg_enc_table_of(encoder, component);
    // The same id picks the DC table in the high half and the AC table in the low half.
    append(scan, {component_id(encoder, component), nibbles(id, id)});
  }
  append(scan, parameters);
  write_segment(encoder, JPEG_SOS, scan);
}

jpeg_huff_spec choose_spec(const jpeg_encoder* encoder, const jpeg_frequencies& frequencies,
                           jpeg_enc_table_class table_class, int id) {
  // The frequencies are looked at only here, so without JPEG_ENC_OPTIMIZE they may be left at
  // zero.
  if (encoder->flags & JPEG_ENC_OPTIMIZE) return jpeg_enc_build_optimal_table(frequencies);
  // Precision 12 already needs the wide tables, as its differences can fall in a category that the
  // standard DC table has no code for.
  const bool wide = (encoder->flags & JPEG_ENC_WIDE) || encoder->precision > STANDARD_TABLE_PRECISION;
  return jpeg_enc_fixed_spec(table_class, id, wide);
}

bool jpeg_enc_scan(const jpeg_encoder* encoder) {
  jpeg_bitwriter writer{.out = encoder->out};
  if (!(jpeg_enc_is_dct(encoder) ? jpeg_enc_dct_scan : jpeg_enc_lossless_scan)(encoder, &writer))
    return false;
  // The last code may end inside a byte. Padding completes it, so that the marker that follows
  // starts on a byte boundary.
  jpeg_bitwriter_pad(&writer);
  return true;
}

bool jpeg_enc_write_dct(jpeg_encoder* encoder) {
  jpeg_enc_statistics statistics{};
  // Counting is a pass of its own and must come first, because the tables stand in the stream
  // ahead of the data they code.
  if ((encoder->flags & JPEG_ENC_OPTIMIZE) && !jpeg_enc_dct_stats(encoder, statistics)) return false;

  for (int id = 0; id < table_ids_in_use(encoder); ++id) jpeg_enc_write_dqt(encoder, id);
  // Baseline SOF0 does not allow 12-bit samples, so wide frames are announced as extended
  // sequential.
  jpeg_enc_write_sof(encoder, encoder->flags & JPEG_ENC_WIDE ? JPEG_SOF1 : JPEG_SOF0);
  for (int id = 0; id < table_ids_in_use(encoder); ++id) {
    for (const jpeg_enc_table_class table_class : {JPEG_ENC_DC, JPEG_ENC_AC}) {
      jpeg_enc_write_dht(encoder, choose_spec(encoder, statistics[id][table_class], table_class, id),
                         table_class, id);
    }
  }
  jpeg_enc_write_sos(encoder, {0, 63, 0});  // all coefficients, in full
  return jpeg_enc_scan(encoder);
}

bool jpeg_enc_write_lossless(jpeg_encoder* encoder) {
  jpeg_frequencies frequencies{};
  if ((encoder->flags & JPEG_ENC_OPTIMIZE) && !jpeg_enc_lossless_stats(encoder, frequencies)) return false;

  jpeg_enc_write_sof(encoder, JPEG_SOF3);
  // One DC table does for the whole frame: lossless coding has differences but no AC coefficients.
  jpeg_enc_write_dht(encoder, choose_spec(encoder, frequencies, JPEG_ENC_DC, 0), JPEG_ENC_DC, 0);
  jpeg_enc_write_sos(encoder, {encoder->predictor, 0, 0});  // no point transform
  return jpeg_enc_scan(encoder);
}

void jpeg_enc_write_lse(const jpeg_encoder* encoder) {
  // The empty presets and NEAR 0 make this derive the default parameters, which are then written
  // out explicitly.
  const jpegls_parameters used = jpegls_derive_parameters(encoder->precision, {}, 0);
  segment presets = segment_of({JPEGLS_LSE_PRESETS});
  for (const int32_t value : {used.maxval, used.t1, used.t2, used.t3, used.reset})
    append(presets, {value >> 8, value & 0xFF});
  write_segment(encoder, JPEG_LSE, presets);
}

bool jpeg_enc_write_jpegls(const jpeg_encoder* encoder) {
  const int interleave = encoder->ncomps > 1 ? JPEGLS_ILV_LINE : JPEGLS_ILV_NONE;
  jpeg_enc_write_sof(encoder, JPEG_SOF55);
  // Spelling out the thresholds leaves a decoder no choice of defaults where these are ambiguous
  // for the precision.
  if (jpegls_thresholds_are_ambiguous(encoder->precision, {})) jpeg_enc_write_lse(encoder);
  // The header must agree with what the scan coder does, so both go by the same test. The two
  // bytes are an interval of 1.
  if (jpegls_enc_restarts_each_line(encoder)) write_segment(encoder, JPEG_DRI, segment_of({0, 1}));
  jpeg_enc_write_sos(encoder, {0, interleave, 0});  // NEAR 0, no point transform
  return jpegls_enc_scan(encoder);
}

bool write_frame(jpeg_encoder* encoder) {
  // JPEG-LS is tested first, so it wins when both flags are set.
  if (encoder->flags & JPEG_ENC_JPEGLS) return jpeg_enc_write_jpegls(encoder);
  if (encoder->flags & JPEG_ENC_LOSSLESS) return jpeg_enc_write_lossless(encoder);
  return jpeg_enc_write_dct(encoder);
}

}  // namespace

bool jpeg_enc_write_stream(jpeg_encoder* encoder) {
  write_marker(encoder, JPEG_SOI);
  if (jpeg_enc_is_dct(encoder)) jpeg_enc_write_app0(encoder);
  if (encoder->image->format == PXCR_FORMAT_CMYK) jpeg_enc_write_app14(encoder);
  // False here means that memory ran out, and the stream is left without its EOI and undrained.
  if (!write_frame(encoder)) return false;
  write_marker(encoder, JPEG_EOI);
  jpeg_enc_drain(encoder->out);
  // The flag stays set once a write has failed, so this one test after the drain covers the whole
  // encode.
  return !encoder->out->failed;
}
