/*
 * Chooses a step for each sub-band and later divides the band's coefficients by it.
 * jpc_enc_plan_bands lists and weighs the bands, derives the steps and encodes them for the
 * quantisation marker through jpc_enc_coded_step. The resulting jpc_encoding_step goes to
 * jpc_enc_quantize, which rewrites the samples in place and has to be given the same component
 * configuration. The reversible transform keeps a step of one and merely shifts, while real mode
 * converts to integers and divides.
 */
#include "jp2k/encode/quantiser.h"

#include <algorithm>
#include <cmath>

#include "jp2k/engine/t1_encoder.h"
#include "jp2k/util.h"

namespace {

// The marker gives the exponent five bits.
constexpr int32_t MAX_EXPONENT = 31;
constexpr int CELL_MAGNITUDE_BITS = 31;

// The step makes every band's quantisation error weigh the same in the picture: twice a sample's unit.
int32_t real_step(int32_t weight) { return 2 * JPC_FIXED_ONE * JPC_FIXED_ONE / weight; }

// Divides by multiplying. A quotient that is not whole lies at least 1 / step below the next whole number, so
// half of that as a bias absorbs the rounding of the product and truncation gives the exact result. False
// when a quotient does not fit its cell.
PXCR_INLINE bool divide_by_step(const jpc_sample_matrix& samples, int32_t step) {
  // Samples and step carry the same fixed-point scale, which cancels out, so only the fraction
  // bits remain in the factor.
  const double factor = double{1 << JPC_T1_FRACTION_BITS} / step;
  const double bias = 0.5 / step;
  const int32_t cols = samples.cols;
  // The largest magnitude whose quotient still fits 32 bits. Clamping to it keeps the conversion
  // from double defined, and the loop needs no early exit: `largest` keeps the unclamped value for
  // the verdict at the end.
  const int32_t limit = pxcr_saturate<int32_t>(int64_t{INT32_MAX} * step >> JPC_T1_FRACTION_BITS);
  int32_t largest = 0;
  for (int32_t y = 0; y < samples.rows; ++y) {
    int32_t* __restrict row = jpc_matrix_row(samples, y);
    for (int32_t x = 0; x < cols; ++x) {
      const int32_t value = row[x];
      const int32_t magnitude = std::abs(value);
      const auto quotient = static_cast<int32_t>(std::min(magnitude, limit) * factor + bias);
      largest = std::max(largest, magnitude);
      // The magnitude is truncated and the sign put back, so that rounding goes towards zero on
      // both sides.
      row[x] = value < 0 ? -quotient : quotient;
    }
  }
  return largest <= limit;
}

// With 2 guard bits and 9 range bits, a magnitude of 10 bits is refused and the message asks for
// at least 3.
bool fits_guard_bits(int32_t magnitude_bits, const jpc_encoding_step& step, int32_t guard_bits) {
  if (magnitude_bits <= step.range_bits) return true;
  jp2k_report("error: too few guard bits: %d (need at least %d)\n", guard_bits,
              guard_bits + magnitude_bits - step.range_bits);
  return false;
}

// Weighs the bands as jpc_wavelet_tree_list_weighted_bands does, but with the norms measured once.
bool list_weighted_bands(const jpc_wavelet_tree& tree, const jpc_measured_norms& norms, const jpc_rect& rect,
                         std::span<jpc_subband_info> bands, jpc_band_weighting weighting) {
  const int count = jpc_wavelet_tree_list_bands(tree, rect.x0, rect.y0, rect.x1, rect.y1, bands);
  // A tree without levels has no norm to look up, as the index below would be -1.
  if (weighting == JPC_UNWEIGHTED || tree.levels == 0) return true;
  if (tree.levels > norms.levels) return false;
  for (int band = 0; band < count; ++band) {
    // Band 0 is the lowest and then come triples from coarse to fine. With 5 levels, bands 0 to 3
    // use norm level 4, bands 4 to 6 level 3, and bands 13 to 15 level 0.
    const int coarser_levels = band == 0 ? 0 : (band - 1) / 3;
    bands[band].weight = jpc_subband_weight(norms.norms, tree.levels - 1 - coarser_levels, bands[band],
                                            weighting == JPC_LONE_SAMPLES_BY_GAIN);
  }
  return true;
}

}  // namespace

int32_t jpc_enc_coded_step(int32_t step, int32_t range_bits) {
  const int32_t top = jpc_top_bit_index(step);
  // For 8 range bits, a step of one unit has exponent 8 and mantissa 0, giving 8 << 11 = 16384.
  // One and a half units keep the exponent and add the mantissa 1024; two units lower the exponent
  // to 7.
  const int32_t exponent = range_bits - top + JPC_FIXED_BITS;
  if (step <= 0 || exponent < 0 || exponent > MAX_EXPONENT) return -1;
  // Scales the step so that its top bit lands just above the mantissa, in 64 bits since the shift
  // can pass 32. Finer bits are dropped.
  const auto normalised = static_cast<int32_t>(int64_t{step} << JPC_STEP_MANTISSA_BITS >> top);
  return exponent << JPC_STEP_MANTISSA_BITS | (normalised - (1 << JPC_STEP_MANTISSA_BITS));
}

bool jpc_enc_plan_bands(jpc_band_plan& plan, const jpc_encoder_component_config& config,
                        const jpc_measured_norms& norms, int32_t precision, const jpc_rect& rect,
                        jpc_band_weighting weighting, bool empty_bands_stepped) {
  const jpc_wavelet_tree tree{config.coding.transform, config.coding.levels};
  const bool reversible = tree.transform == JPC_WAVELET_53;
  const int32_t count = 3 * tree.levels + 1;
  plan.bands = heap_array_new<jpc_subband_info>(count);
  plan.steps = heap_array_new<jpc_encoding_step>(count);
  if (!plan.bands || !plan.steps || !list_weighted_bands(tree, norms, rect, plan.bands, weighting))
    return false;

  plan.quantisation = {reversible ? JPC_QUANT_NONE : JPC_QUANT_EXPOUNDED, config.guard_bits, count};
  for (int32_t index = 0; index < count; ++index) {
    const jpc_subband_info& band = plan.bands[index];
    const bool empty = band.x0 == band.x1 || band.y0 == band.y1;
    if (empty && !empty_bands_stepped) continue;
    // Maps index 0 to resolution 0, 1 to 3 to resolution 1, 4 to 6 to resolution 2.
    const int32_t resolution = (index + 2) / 3;
    const int32_t nominal_bits = precision + jpc_band_gain_bits(reversible, resolution, band.orientation);
    const int32_t absolute = reversible ? JPC_FIXED_ONE : real_step(band.weight);
    const int32_t coded = jpc_enc_coded_step(absolute, nominal_bits);
    if (coded < 0 && empty) continue;  // a step that no field holds is never needed there
    if (coded < 0) return false;
    plan.quantisation.steps[index] = coded;
    // For 8-bit samples, a gain of 1 bit and 2 guard bits, a reversible band has exponent 9 and
    // both counts are 10. In real mode a step of two units lowers the exponent and magnitude_bits
    // by one, but not range_bits.
    plan.steps[index] = {absolute, config.guard_bits + (coded >> JPC_STEP_MANTISSA_BITS) - 1,
                         config.guard_bits + nominal_bits - 1};
  }
  return true;
}

bool jpc_enc_quantize(const jpc_sample_matrix& samples, const jpc_encoding_step& step,
                      const jpc_encoder_component_config& config) {
  if (config.coding.transform == JPC_WAVELET_53) {
    // Measured before the shift, because the guard bits bound the coefficient itself, without
    // fraction bits.
    const int bits = jpc_matrix_magnitude_bits(samples);
    jpc_matrix_shift_left(samples, JPC_T1_FRACTION_BITS);
    return fits_guard_bits(bits, step, config.guard_bits) &&
           bits + JPC_T1_FRACTION_BITS <= CELL_MAGNITUDE_BITS;
  }
  jpc_matrix_to_int(samples);
  const int bits = jpc_matrix_magnitude_bits(samples);
  // A magnitude that fills its cell may have been clamped.
  return fits_guard_bits(bits - JPC_FIXED_BITS, step, config.guard_bits) && bits < CELL_MAGNITUDE_BITS &&
         PXCR_VECTORISED(divide_by_step(samples, step.absolute));
}
