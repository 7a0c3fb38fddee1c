// The decoder's record, and what every decoding path needs of it.
#pragma once

#include <array>
#include <cstdint>

#include "imaging/imaging.h"
#include "jpeg/decode/bitreader.h"
#include "jpeg/decode/huffman.h"
#include "jpeg/jpeg.h"
#include "jpeg/ls/colour_transform.h"
#include "jpeg/ls/mapping.h"
#include "jpeg/ls/parameters.h"
#include "jpeg/stream.h"
#include "jpeg/tables.h"

constexpr uint32_t JPEG_DEC_LOSSLESS = 0x1;         // JPEG-LS frames have it too
constexpr uint32_t JPEG_DEC_REPLICATE = 0x2;        // repeat chroma samples instead of interpolating them
constexpr uint32_t JPEG_DEC_HIGH_PRECISION = 0x80;  // more than 8 bits a sample
constexpr uint32_t JPEG_DEC_JPEGLS = 0x200;
constexpr uint32_t JPEG_DEC_PROGRESSIVE = 0x400;
constexpr uint32_t JPEG_DEC_REFUSED = 0x800;
constexpr uint32_t JPEG_DEC_ADOBE = 0x1000;            // an Adobe APP14 segment was read
constexpr uint32_t JPEG_DEC_ADOBE_TRANSFORM = 0x2000;  // and its transform was not 0
constexpr uint32_t JPEG_DEC_FAILED = 0x4000;       // the frame gives no image; further scans are passed over
constexpr uint32_t JPEG_DEC_JFIF = 0x8000;         // a JFIF APP0 segment was read
constexpr uint32_t JPEG_DEC_LS_PRESETS = 0x10000;  // an LSE segment gave preset parameters, if only as 0
constexpr uint32_t JPEG_DEC_LS_TRANSFORM = 0x20000;  // an APP8 segment named a colour transform, if only none

template <typename T>
using jpeg_per_component = std::array<T, JPEG_MAX_COMPONENTS>;

struct jpeg_quant_table {
  std::array<int16_t, JPEG_BLOCK_SIZE> steps{};  // in row-major order
  bool defined = false;
};

// What a path keeps from one scan of a frame to the next.
struct jpeg_sequential_work;
struct jpeg_progressive_work;

// Header fields hold what the stream says. Only the counts nf and ns are known to be in range, from 1 to
// JPEG_MAX_COMPONENTS; each path checks whatever else it uses.
struct jpeg_decoder {
  uint32_t dec_flags = 0;

  heap_array<uint8_t> window;  // behind stream.buf, until the frame is decoded
  jpeg_stream_buf stream;
  jpeg_bitreader bits;
  uint8_t marker = 0;  // the last one found

  std::array<jpeg_quant_table, JPEG_MAX_TABLES> quant;
  std::array<heap_object<jpeg_huff_dec_table>, JPEG_MAX_TABLES> dc_tables;
  std::array<heap_object<jpeg_huff_dec_table>, JPEG_MAX_TABLES> ac_tables;
  int32_t restart_interval = 0;  // 0 for none

  // The frame header.
  int32_t precision = 0;
  int32_t frame_width = 0;
  int32_t frame_height = 0;
  int32_t nf = 0;
  jpeg_per_component<uint8_t> comp_id{}, comp_h{}, comp_v{}, comp_tq{};
  pxcr_format colour_type = PXCR_FORMAT_AS_STORED;

  // The current scan's header. A lossless scan has its predictor in ss and its point transform in al.
  int32_t ns = 0;
  jpeg_per_component<uint8_t> scan_cs{}, scan_td{}, scan_ta{};
  int32_t ss = 0, se = 0, ah = 0, al = 0;

  // JPEG-LS: the current scan's header, and what LSE segments have set.
  jpeg_per_component<uint8_t> scan_tm{};  // mapping table selectors
  int32_t ls_near = 0, ls_ilv = 0, ls_pt = 0;
  jpegls_presets ls_presets;
  heap_array<jpegls_mapping_table> maps;  // by identifier, once there is one
  jpeg_per_component<bool> ls_coded{};    // whether a scan has had the component
  jpeg_per_component<int32_t> ls_rows{};  // the rows that the image holds of each channel
  jpegls_colour_transform ls_transform = JPEGLS_TRANSFORM_NONE;

  heap_object<jpeg_sequential_work> sequential;
  heap_object<jpeg_progressive_work> progressive;
  pxcr_image_ptr lossless_work;  // the decoded samples, where the output has other channels

  // The frame components decoded in full. The image is handed out only if this reaches nf.
  int32_t comps_done = 0;

  pxcr_format req_format = PXCR_FORMAT_AUTO;  // paths write back the format that they chose
  pxcr_image* image = nullptr;                // the caller's or own_image; null until a path has asked for it
  pxcr_image_ptr own_image;
};

// Whether any of the flags is set.
inline bool jpeg_dec_has(const jpeg_decoder& decoder, uint32_t flags) { return decoder.dec_flags & flags; }

inline bool jpeg_dec_is_complete(const jpeg_decoder& decoder) {
  return decoder.nf > 0 && decoder.comps_done == decoder.nf;
}

inline pxcr_type jpeg_dec_sample_type(const jpeg_decoder& decoder) {
  return jpeg_dec_has(decoder, JPEG_DEC_HIGH_PRECISION) ? PXCR_TYPE_S16 : PXCR_TYPE_U8;
}

// The frame component that scan position k names; -1 for none. Some writers give all components the same
// identifier, so the one at the same position comes first.
inline int jpeg_dec_scan_component(const jpeg_decoder& decoder, int k) {
  if (k < decoder.nf && decoder.comp_id[k] == decoder.scan_cs[k]) return k;
  for (int c = 0; c < decoder.nf; ++c) {
    if (decoder.comp_id[c] == decoder.scan_cs[k]) return c;
  }
  return -1;
}

// The mapping table that the current JPEG-LS scan selects, in the frames that are mapped: those of one
// component. Null for none, or one that is not defined. The header reading takes the first scan's selector.
inline const jpegls_mapping_table* jpeg_dec_selected_map(const jpeg_decoder& decoder) {
  if (!jpeg_dec_has(decoder, JPEG_DEC_JPEGLS) || decoder.nf > 1 || !decoder.maps) return nullptr;
  const jpegls_mapping_table& table = decoder.maps[decoder.scan_tm[0]];
  return table.width > 0 ? &table : nullptr;
}

// Whether a colour transform that the frame names is undone after the current scan, or there is none. It is
// undone only in the layout that its encoders write and read alike: lossless, over the whole range of the
// precision, in one scan that interleaves the three components. Without interleaving, some decoders undo a
// transform that others take as never applied.
inline bool jpeg_dec_ls_transform_is_undone(const jpeg_decoder& decoder) {
  if (decoder.ls_transform == JPEGLS_TRANSFORM_NONE) return true;
  const int32_t maxval = decoder.ls_presets.maxval;
  const bool whole_range = maxval == 0 || maxval == (1 << decoder.precision) - 1;
  return jpegls_transform_is_undone(decoder.ls_transform, decoder.nf, decoder.precision) && whole_range &&
         decoder.ls_near == 0 && decoder.ns == decoder.nf && decoder.ls_ilv != JPEGLS_ILV_NONE;
}

// The tables that scan position k selects; null for one that is not defined.
inline const jpeg_huff_dec_table* jpeg_dec_scan_dc(const jpeg_decoder& decoder, int k) {
  return decoder.scan_td[k] < JPEG_MAX_TABLES ? decoder.dc_tables[decoder.scan_td[k]].get() : nullptr;
}
inline const jpeg_huff_dec_table* jpeg_dec_scan_ac(const jpeg_decoder& decoder, int k) {
  return decoder.scan_ta[k] < JPEG_MAX_TABLES ? decoder.ac_tables[decoder.scan_ta[k]].get() : nullptr;
}

// The table that frame component c selects; null for one that is not defined.
inline const jpeg_quant_table* jpeg_dec_quant(const jpeg_decoder& decoder, int c) {
  const int id = decoder.comp_tq[c];
  return id < JPEG_MAX_TABLES && decoder.quant[id].defined ? &decoder.quant[id] : nullptr;
}
