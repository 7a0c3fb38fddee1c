// The coding parameters of a JPEG-LS scan (T.87 A.2.1, C.2.4.1.1).
#pragma once

#include <cstdint>

constexpr int32_t JPEGLS_DEFAULT_RESET = 64;

// The kinds of LSE segment that this codec knows.
enum jpegls_lse_id : uint8_t {
  JPEGLS_LSE_PRESETS = 1,
  JPEGLS_LSE_MAPPING_TABLE = 2,
};

// ILV of the scan header.
enum jpegls_interleave : uint8_t {
  JPEGLS_ILV_NONE = 0,
  JPEGLS_ILV_LINE = 1,
  JPEGLS_ILV_SAMPLE = 2,
};

// Whose defaults fill the thresholds that a stream leaves unstated. They differ beyond 12 bits.
enum jpegls_defaults : uint8_t {
  JPEGLS_OWN_DEFAULTS,       // what this codec has always coded with, and its encoder did not state
  JPEGLS_STANDARD_DEFAULTS,  // T.87's (C.2.4.1.1.1)
};

// What an LSE segment may state. 0 asks for the default.
struct jpegls_presets {
  int32_t maxval = 0;
  int32_t t1 = 0;
  int32_t t2 = 0;
  int32_t t3 = 0;
  int32_t reset = 0;
};

struct jpegls_parameters {
  int32_t maxval;
  int32_t near;
  int32_t t1, t2, t3;
  int32_t reset;
  int32_t quant_step;    // 2 NEAR + 1
  int32_t range;         // the number of different prediction errors
  int32_t qbpp;          // the bits that hold one of them
  int32_t limit_prefix;  // LIMIT - qbpp - 1: the unary prefix at which a Golomb code escapes
};

// Whether MAXVAL and NEAR lie in the ranges that T.87 gives them, which the coders rely on.
bool jpegls_parameters_are_legal(int32_t precision, const jpegls_presets& presets, int32_t near);

jpegls_parameters jpegls_derive_parameters(int32_t precision, const jpegls_presets& presets, int32_t near,
                                           jpegls_defaults defaults = JPEGLS_OWN_DEFAULTS);

// T.87's default thresholds stop growing at 12 bits. Ours go on, because stored files depend on that. So
// beyond 12 bits a stream that leaves a threshold to the default means different things to different codecs.
bool jpegls_thresholds_are_ambiguous(int32_t precision, const jpegls_presets& presets, int32_t near = 0);
