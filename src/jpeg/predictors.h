// The predictors of lossless JPEG (T.81 table H.1), shared by its encoder and decoder.
#pragma once

#include <array>
#include <cstdint>
#include <utility>

#include "imaging/imaging.h"

constexpr int JPEG_PREDICTORS = 8;

// The one for the first row of a scan or restart interval, which has no row above it.
constexpr int JPEG_PREDICTOR_LEFT = 1;

// From the samples to the left, above, and above to the left.
template <int Predictor>
PXCR_INLINE int32_t jpeg_predict(int32_t ra, int32_t rb, int32_t rc) {
  switch (Predictor) {
    case 1: return ra;
    case 2: return rb;
    case 3: return rc;
    case 4: return ra + rb - rc;
    case 5: return ra + ((rb - rc) >> 1);
    case 6: return rb + ((ra - rc) >> 1);
    case 7: return (ra + rb) >> 1;
    default: return 0;
  }
}

// The table of kernel_for<Predictor>() for every predictor.
constexpr auto jpeg_predictor_kernels(auto kernel_for) {
  const auto table = [&]<int... Predictor>(std::integer_sequence<int, Predictor...>) {
    return std::to_array({kernel_for.template operator()<Predictor>()...});
  };
  return table(std::make_integer_sequence<int, JPEG_PREDICTORS>());
}
