// How the coding passes of a code block follow one another and group into codeword segments (T.800 Annex D).
//
// A block opens with the cleanup pass of its top bit-plane; each lower plane has a significance, a refinement
// and a cleanup pass. Passes are numbered from a `first` that is a multiple of 3.
#pragma once

#include <algorithm>

// The code-block style of COD and COC (T.800 Table A.19).
enum jpc_code_block_style : int {
  JPC_STYLE_BYPASS = 0x01,
  JPC_STYLE_RESET_CONTEXTS = 0x02,
  JPC_STYLE_TERMINATE_ALL = 0x04,
  JPC_STYLE_CAUSAL = 0x08,
  JPC_STYLE_PREDICTABLE = 0x10,
  JPC_STYLE_SEGMENTATION = 0x20,
};

enum jpc_pass_type { JPC_PASS_SIGNIFICANCE, JPC_PASS_REFINEMENT, JPC_PASS_CLEANUP };

enum jpc_coder_kind { JPC_CODER_MQ = 1, JPC_CODER_RAW = 2 };

// The first letter names the horizontal filter.
enum jpc_orientation { JPC_BAND_LL, JPC_BAND_LH, JPC_BAND_HL, JPC_BAND_HH };

constexpr bool jpc_high_across(int orientation) { return orientation & JPC_BAND_HL; }
constexpr bool jpc_high_down(int orientation) { return orientation & JPC_BAND_LH; }

// The bypass style leaves the passes of the top four bit-planes to the MQ coder (T.800 D.6).
constexpr int JPC_PASSES_BEFORE_BYPASS = 10;

// Those of 32 bit-planes.
constexpr int JPC_MAX_SEGMENT_PASSES = 94;

// The seven bits 0101010, from which a raw segment's last byte is filled (T.800 D.6).
constexpr unsigned JPC_RAW_PADDING = 0x2A;

// The four bits that end a cleanup pass in the segmentation style (T.800 D.5).
constexpr unsigned JPC_SEGMENTATION_SYMBOL = 0xA;

constexpr jpc_pass_type jpc_t1_pass_type(int pass) { return static_cast<jpc_pass_type>((pass + 2) % 3); }

constexpr int jpc_t1_pass_count(int bit_planes) { return bit_planes > 0 ? 3 * bit_planes - 2 : 0; }

// How many bit-planes below the block's top one a pass works, counting passes from 0.
constexpr int jpc_t1_planes_above(int pass) { return (pass + 2) / 3; }

// The magnitude bits that the reversible wavelet adds to a band (T.800 Table E.1).
constexpr int jpc_band_gain_bits(bool reversible, int resolution, int orientation) {
  if (!reversible || resolution == 0) return 0;
  if (orientation == JPC_BAND_LL) return -1;
  return orientation == JPC_BAND_HH ? 2 : 1;
}

constexpr jpc_coder_kind jpc_t1_segment_type(int pass, int first, bool bypass) {
  const bool raw =
      bypass && pass >= first + JPC_PASSES_BEFORE_BYPASS && jpc_t1_pass_type(pass) != JPC_PASS_CLEANUP;
  return raw ? JPC_CODER_RAW : JPC_CODER_MQ;
}

// The passes from `pass` to the end of its segment, stopping short of pass number `end`.
constexpr int jpc_t1_segment_max_passes(int pass, int first, int end, bool bypass, bool terminate_all) {
  const int before_bypass = first + JPC_PASSES_BEFORE_BYPASS - pass;
  const int in_bypass = jpc_t1_pass_type(pass) == JPC_PASS_SIGNIFICANCE ? 2 : 1;
  int passes = JPC_MAX_SEGMENT_PASSES;
  if (bypass) passes = before_bypass > 0 ? before_bypass : in_bypass;
  if (terminate_all) passes = 1;
  return std::min(passes, end - pass);
}

// Whether a segment ends with this pass, of `count` passes numbered from 0.
constexpr bool jpc_t1_pass_terminated(int pass, int count, bool terminate_all, bool bypass) {
  return jpc_t1_segment_max_passes(pass, 0, count, bypass, terminate_all) == 1;
}
