// Sequential DCT scans of 8 and 12 bits (T.81 F.2).
//
// A frame that comes in one scan is written out MCU row by MCU row, and needs little memory beyond its image.
// One that comes in several is gathered in whole planes first.

#include "jpeg/decode/sequential.h"

#include <algorithm>

#include "jpeg/decode/paths.h"

namespace {

// What one scan position decodes with, and into.
struct scan_component {
  const jpeg_huff_dec_table* dc;
  const jpeg_huff_dec_table* ac;
  const jpeg_quant_table* quant;
  const jpeg_plane* plane;
  int16_t dc_pred = 0;
};

struct scan_state {
  jpeg_scan_geometry geometry;
  jpeg_per_component<scan_component> components;
  jpeg_restart_counter restart;
  jpeg_bits bits;
};

// Bits of a row-major position that are set outside the top left 4x4 coefficients.
constexpr uint32_t HIGH_FREQUENCIES = 4 * JPEG_BLOCK_SIDE | 4;

// Decodes and dequantises into a cleared block. Returns the positions of its AC coefficients, ORed together.
PXCR_INLINE uint32_t jpeg_dec_block(pxcr_coef_block& coef, jpeg_bits& bits, scan_component& component) {
  const jpeg_huff_dec_table& ac = *component.ac;
  const int16_t* steps = component.quant->steps.data();
  jpeg_bits_load(bits);
  component.dc_pred += jpeg_huff_decode_value(bits, *component.dc).value;
  coef[0] = component.dc_pred * steps[0];

  // Each round takes one value fewer than a load allows, since the first round shares its load with the DC.
  uint32_t positions = 0;
  for (size_t z = 1;; jpeg_bits_load(bits)) {
#pragma GCC unroll 4
    for (int i = 1; i < JPEG_VALUES_PER_LOAD; ++i) {
      const jpeg_huff_value found = jpeg_huff_decode_value(bits, ac);
      z += found.run;
      if (found.value != 0) [[likely]] {
        const uint32_t position = JPEG_ZIGZAG[z];
        coef[position] = found.value * steps[position];
        positions |= position;
      } else if (found.run != JPEG_LONGEST_RUN) {
        return positions;
      }
      if (++z >= JPEG_BLOCK_SIZE) return positions;
    }
  }
}

// The cheapest inverse transform that the coefficients allow. The stride is in samples.
PXCR_INLINE void transform_block(uint8_t* dst, int32_t stride, pxcr_coef_block& coef, uint32_t positions) {
  coef[0] += JPEG_DC_LEVEL_SHIFT;
  if (positions & HIGH_FREQUENCIES) {
    pxcr_idct8x8_u8(dst, coef.data(), stride);
  } else if (positions != 0) {
    pxcr_idct8x8_u8_low4x4(dst, coef.data(), stride);
  } else {
    pxcr_idct8x8_dc_u8(dst, coef.data(), stride);
  }
}

PXCR_INLINE void transform_block(int16_t* dst, int32_t stride, pxcr_coef_block& coef, uint32_t positions) {
  constexpr int16_t centre = 2048;  // the level shift of 12-bit samples
  std::array<int16_t, JPEG_BLOCK_SIZE> samples;
  if (positions & HIGH_FREQUENCIES) {
    pxcr_idct8x8_s16(samples.data(), coef.data());
  } else if (positions != 0) {
    pxcr_idct8x8_s16_low4x4(samples.data(), coef.data());
  } else {
    pxcr_idct8x8_dc_s16(samples.data(), coef.data());
  }
  for (int16_t& sample : samples) sample = std::clamp<int16_t>(sample, -centre, centre - 1) + centre;
  for (int y = 0; y < JPEG_BLOCK_SIDE; ++y) {
    std::copy_n(&samples[y * JPEG_BLOCK_SIDE], JPEG_BLOCK_SIDE, dst + y * stride);
  }
}

template <typename Sample>
PXCR_INLINE void decode_mcu_row(scan_state& scan, int32_t mcu_y) {
  const std::span<const jpeg_mcu_block> mcu = scan.geometry.mcu();
  std::array<Sample*, JPEG_MAX_MCU_BLOCKS> origins;
  for (size_t b = 0; b < mcu.size(); ++b) {
    const int32_t top = (mcu_y * mcu[b].v + mcu[b].y) * JPEG_BLOCK_SIDE;
    origins[b] = jpeg_plane_row<Sample>(*scan.components[mcu[b].k].plane, top) + mcu[b].x * JPEG_BLOCK_SIDE;
  }

  jpeg_bits bits = scan.bits;
  for (int32_t mcu_x = 0; mcu_x < scan.geometry.mcus_x; ++mcu_x) {
    if (scan.restart.due()) {
      bits = jpeg_bitreader_restart(*bits.reader);
      for (scan_component& component : scan.components) component.dc_pred = 0;
    }
    for (size_t b = 0; b < mcu.size(); ++b) {
      scan_component& component = scan.components[mcu[b].k];
      alignas(64) pxcr_coef_block coef{};
      const uint32_t positions = jpeg_dec_block(coef, bits, component);
      Sample* dst = origins[b] + mcu_x * mcu[b].h * JPEG_BLOCK_SIDE;
      transform_block(dst, component.plane->samples->width, coef, positions);
    }
  }
  scan.bits = bits;
}

bool is_single_scan(const jpeg_decoder& decoder) { return decoder.ns == decoder.nf; }

bool start_frame(jpeg_decoder& decoder, const jpeg_frame_geometry& frame) {
  const std::optional<jpeg_output_plan> plan = jpeg_dec_plan_sequential(decoder, frame);
  if (!plan) return false;
  decoder.sequential = heap_object_new<jpeg_sequential_work>();
  const int32_t mcu_rows = is_single_scan(decoder) ? JPEG_STREAMED_MCU_ROWS : frame.mcus_y;
  return decoder.sequential &&
         jpeg_dec_output_open(decoder.sequential->output, decoder, frame, *plan, mcu_rows);
}

// False for a table that is not defined, or a component that has been coded before.
bool bind_components(scan_state& scan, jpeg_decoder& decoder) {
  jpeg_sequential_work& work = *decoder.sequential;
  for (int k = 0; k < decoder.ns; ++k) {
    const int c = scan.geometry.component[k];
    scan_component& component = scan.components[k];
    component = {jpeg_dec_scan_dc(decoder, k), jpeg_dec_scan_ac(decoder, k), jpeg_dec_quant(decoder, c),
                 &work.output.planes[c]};
    if (!component.dc || !component.ac || !component.quant || work.coded[c]) return false;
    work.coded[c] = true;
  }
  return true;
}

}  // namespace

bool jpeg_dec_sequential_scan(jpeg_decoder& decoder) {
  const std::optional<jpeg_frame_geometry> frame = jpeg_dec_frame_geometry(decoder);
  if (!frame) return false;
  const std::optional<jpeg_scan_geometry> geometry = jpeg_dec_scan_geometry(decoder, *frame);
  if (!geometry) return true;  // passed over; the frame is then incomplete unless other scans make up for it
  if (!decoder.sequential && !start_frame(decoder, *frame)) return false;

  scan_state scan{*geometry, {}, {decoder.restart_interval}, jpeg_bitreader_reset(decoder.bits)};
  if (!bind_components(scan, decoder)) return false;
  jpeg_output_stage& output = decoder.sequential->output;
  for (int32_t mcu_y = 0; mcu_y < geometry->mcus_y; ++mcu_y) {
    if (jpeg_dec_has(decoder, JPEG_DEC_HIGH_PRECISION)) {
      PXCR_VECTORISED(decode_mcu_row<int16_t>(scan, mcu_y));
    } else {
      PXCR_VECTORISED(decode_mcu_row<uint8_t>(scan, mcu_y));
    }
    if (is_single_scan(decoder)) jpeg_dec_output_advance(output, mcu_y + 1);
  }
  decoder.comps_done += decoder.ns;
  if (jpeg_dec_is_complete(decoder)) jpeg_dec_output_advance(output, frame->mcus_y);
  return true;
}
