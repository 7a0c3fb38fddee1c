// Progressive DCT frames (T.81 annex G): scans add to planes of coefficients, which become pixels at the end.

#include "jpeg/decode/progressive.h"

#include <numeric>

#include "jpeg/decode/output_stage.h"
#include "jpeg/decode/paths.h"
#include "jpeg/decode/progressive_ac.h"

namespace {

constexpr int32_t MAX_POINT_TRANSFORM = 13;

// One scan for each bit of each coefficient. A scan of a few bytes can cost a pass over the whole frame, so a
// stream must not have as many as it likes.
constexpr int32_t MAX_COMPONENT_SCANS = JPEG_BLOCK_SIZE * (MAX_POINT_TRANSFORM + 1);

bool is_dc_scan(const jpeg_decoder& decoder) { return decoder.ss == 0; }
bool is_first_pass(const jpeg_decoder& decoder) { return decoder.ah == 0; }

bool allocate_planes(jpeg_progressive_work& work) {
  const jpeg_frame_geometry& frame = work.frame;
  const int32_t mcu_blocks = std::inner_product(frame.h.begin(), frame.h.end(), frame.v.begin(), 0);
  work.store = heap_array_zeroed<jpeg_coded_block>(frame.mcus_x, frame.mcus_y, mcu_blocks);
  if (!work.store) return false;
  pxcr_prefer_large_pages(work.store.data(), sizeof(jpeg_coded_block) * work.store.size());
  jpeg_coded_block* next = work.store.data();
  for (int c = 0; c < JPEG_MAX_COMPONENTS; ++c) {
    work.planes[c] = {.blocks = next, .blocks_x = frame.mcus_x * frame.h[c]};
    next += work.planes[c].blocks_x * frame.mcus_y * frame.v[c];
  }
  return true;
}

bool start_frame(jpeg_decoder& decoder, const jpeg_frame_geometry& frame) {
  const std::optional<jpeg_output_plan> plan = jpeg_dec_plan_progressive(decoder, frame);
  if (!plan) return false;
  decoder.progressive = heap_object_new<jpeg_progressive_work>(frame, *plan);
  return decoder.progressive && allocate_planes(*decoder.progressive);
}

bool check_scan_header(const jpeg_decoder& decoder) {
  if (decoder.al > MAX_POINT_TRANSFORM) return false;
  if (!is_dc_scan(decoder)) {
    const bool band_fits = decoder.ss <= decoder.se && decoder.se < JPEG_BLOCK_SIZE;
    return band_fits && decoder.ns == 1 && jpeg_dec_scan_ac(decoder, 0);
  }
  for (int k = 0; k < decoder.ns; ++k) {
    if (is_first_pass(decoder) && !jpeg_dec_scan_dc(decoder, k)) return false;
  }
  return true;
}

// Damage leaves a scan or two short of data, and they are decoded from zeros. But zeros can fill every block,
// so hundreds of empty scans would cost minutes. A frame may lack about as many bytes as its planes have.
bool lacks_too_much_data(const jpeg_decoder& decoder) {
  constexpr int64_t margin = 4096;  // blocks, so that damage to a small frame never counts
  const int64_t blocks = decoder.progressive->store.size() + margin;
  return decoder.bits.missing_bytes > blocks * int64_t{sizeof(pxcr_coef_block)};
}

// Counts the scan for each of its components, and notes their quantisation tables.
bool enter_scan(jpeg_decoder& decoder, const jpeg_scan_geometry& scan) {
  for (int k = 0; k < decoder.ns; ++k) {
    jpeg_coef_plane& plane = decoder.progressive->planes[scan.component[k]];
    const jpeg_quant_table* quant = jpeg_dec_quant(decoder, scan.component[k]);
    if (!quant || ++plane.scans > MAX_COMPONENT_SCANS) return false;
    plane.quant = *quant;
  }
  return true;
}

PXCR_INLINE void jpeg_dec_dc_first(jpeg_coded_block& block, int16_t& dc_pred, jpeg_bits& bits,
                                   const jpeg_huff_dec_table& table, int32_t al) {
  dc_pred += jpeg_huff_decode_value(bits, table).value;
  block = {.coef = {static_cast<int16_t>(dc_pred << al)}, .nonzero = 0};
}

PXCR_INLINE void jpeg_dec_dc_refine(jpeg_coded_block& block, jpeg_bits& bits, int32_t al) {
  block.coef[0] |= jpeg_bits_take(bits, 1) << al;
}

PXCR_INLINE void decode_dc_scan(jpeg_decoder& decoder, const jpeg_scan_geometry& scan) {
  jpeg_bits bits = jpeg_bitreader_reset(decoder.bits);
  jpeg_restart_counter restart{decoder.restart_interval};
  jpeg_per_component<int16_t> dc_pred{};
  for (int32_t mcu_y = 0; mcu_y < scan.mcus_y; ++mcu_y) {
    for (int32_t mcu_x = 0; mcu_x < scan.mcus_x; ++mcu_x) {
      if (restart.due()) {
        bits = jpeg_bitreader_restart(decoder.bits);
        dc_pred = {};
      }
      for (const auto& [k, h, v, x, y] : scan.mcu()) {
        const jpeg_coef_plane& plane = decoder.progressive->planes[scan.component[k]];
        const int32_t at = (mcu_y * v + y) * plane.blocks_x + mcu_x * h + x;
        jpeg_bits_load(bits);
        if (is_first_pass(decoder)) {
          jpeg_dec_dc_first(plane.blocks[at], dc_pred[k], bits, *jpeg_dec_scan_dc(decoder, k), decoder.al);
        } else {
          jpeg_dec_dc_refine(plane.blocks[at], bits, decoder.al);
        }
      }
    }
  }
}

template <auto DecodeBlock>
PXCR_INLINE void decode_ac_scan(jpeg_decoder& decoder, const jpeg_scan_geometry& scan) {
  const jpeg_coef_plane& plane = decoder.progressive->planes[scan.component[0]];
  jpeg_ac_scan ac{*jpeg_dec_scan_ac(decoder, 0), static_cast<uint32_t>(decoder.ss),
                  static_cast<uint32_t>(decoder.se), static_cast<uint32_t>(decoder.al)};
  jpeg_bits bits = jpeg_bitreader_reset(decoder.bits);
  jpeg_restart_counter restart{decoder.restart_interval};
  for (int32_t y = 0; y < scan.mcus_y; ++y) {
    for (int32_t at = y * plane.blocks_x, end = at + scan.mcus_x; at < end; ++at) {
      if (restart.due()) bits = jpeg_bitreader_restart(decoder.bits);
      DecodeBlock(plane.blocks[at], bits, ac);
    }
  }
}

// Dequantises a row of blocks and transforms it into eight rows of samples.
PXCR_INLINE void finish_block_row(const jpeg_plane& samples, const jpeg_coef_plane& plane, int32_t y) {
  uint8_t* dst = jpeg_plane_row<uint8_t>(samples, y * JPEG_BLOCK_SIDE);
  for (int32_t x = 0; x < plane.blocks_x; ++x) {
    const pxcr_coef_block& quantised = plane.blocks[y * plane.blocks_x + x].coef;
    alignas(64) pxcr_coef_block coef;
    for (int i = 0; i < JPEG_BLOCK_SIZE; ++i) coef[i] = quantised[i] * plane.quant.steps[i];
    coef[0] += JPEG_DC_LEVEL_SHIFT;
    pxcr_idct8x8_u8(dst + x * JPEG_BLOCK_SIDE, coef.data(), samples.samples->stride);
  }
}

}  // namespace

bool jpeg_dec_progressive_scan(jpeg_decoder& decoder) {
  const std::optional<jpeg_frame_geometry> frame = jpeg_dec_frame_geometry(decoder);
  if (!frame) return false;
  const std::optional<jpeg_scan_geometry> scan = jpeg_dec_scan_geometry(decoder, *frame);
  if (!scan) return true;  // passed over, as if it had been lost
  if (!decoder.progressive && !start_frame(decoder, *frame)) return false;
  if (lacks_too_much_data(decoder)) return false;
  if (!check_scan_header(decoder) || !enter_scan(decoder, *scan)) return false;

  if (is_dc_scan(decoder)) {
    PXCR_VECTORISED(decode_dc_scan(decoder, *scan));
  } else if (is_first_pass(decoder)) {
    PXCR_VECTORISED(decode_ac_scan<jpeg_dec_ac_first>(decoder, *scan));
  } else {
    PXCR_VECTORISED(decode_ac_scan<jpeg_dec_ac_refine>(decoder, *scan));
  }
  return true;
}

bool jpeg_dec_progressive_finish(jpeg_decoder& decoder) {
  const jpeg_progressive_work& work = *decoder.progressive;
  jpeg_output_stage output;
  if (!jpeg_dec_output_open(output, decoder, work.frame, work.plan, JPEG_STREAMED_MCU_ROWS)) return false;
  for (int32_t mcu_y = 0; mcu_y < work.frame.mcus_y; ++mcu_y) {
    for (int c = 0; c < work.plan.components; ++c) {
      for (int32_t y = 0; y < work.frame.v[c]; ++y) {
        PXCR_VECTORISED(finish_block_row(output.planes[c], work.planes[c], mcu_y * work.frame.v[c] + y));
      }
    }
    jpeg_dec_output_advance(output, mcu_y + 1);
  }
  return true;
}
