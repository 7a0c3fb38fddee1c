// Step sizes, and the quantisation of wavelet coefficients into the form that tier-1 codes.
#pragma once

#include <cstdint>

#include "jp2k/encode/config.h"
#include "jp2k/engine/sample_matrix.h"
#include "jp2k/engine/wavelet_tree.h"

struct jpc_encoding_step {
  int32_t absolute = JPC_FIXED_ONE;  // fixed-point, at least 1
  int32_t magnitude_bits = 0;        // Mb: the bit-planes that the headers give the band
  int32_t range_bits = 0;            // the bits of an unquantised magnitude that the guard bits allow
};

// A tile component's sub-bands with their steps, and the QCD or QCC body that announces these.
struct jpc_band_plan {
  heap_array<jpc_subband_info> bands{};
  heap_array<jpc_encoding_step> steps{};
  jpc_quantisation quantisation{};
};

// False when memory runs out, a step is too fine for its fields, or the norms lack a level that the weighting
// needs. An empty band's step is 0 unless `empty_bands_stepped`, when it is the one that the band would have
// with samples.
bool jpc_enc_plan_bands(jpc_band_plan& plan, const jpc_encoder_component_config& config,
                        const jpc_measured_norms& norms, int32_t precision, const jpc_rect& rect,
                        jpc_band_weighting weighting, bool empty_bands_stepped = false);

// exponent << 11 | mantissa for a fixed-point step (T.800 E.1.1.1); -1 when there is none.
int32_t jpc_enc_coded_step(int32_t step, int32_t range_bits);

// Turns coefficients, integers or in real mode fixed-point floats, into multiples of the step with
// JPC_T1_FRACTION_BITS fraction bits. False when they exceed the guard bits or that form.
bool jpc_enc_quantize(const jpc_sample_matrix& samples, const jpc_encoding_step& step,
                      const jpc_encoder_component_config& config);
