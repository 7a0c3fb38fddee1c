// The sum is scaled, and for unsigned types biased, so that the type's range fills that of an int32. Clamping
// to 32 bits then clamps the sample too, and a shift takes it back.

#include "imaging/channels_to_mono.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "imaging/element_types.h"
#include "imaging/isa.h"
#include "imaging/numeric.h"

namespace {

template <typename Sample>
PXCR_INLINE void weigh_row(Sample* __restrict dst, const Sample* __restrict src, int32_t width,
                           const double* weights) {
  constexpr int shift = 32 - 8 * sizeof(Sample);
  constexpr double scale = 1 << shift;
  constexpr uint32_t bias = std::is_unsigned_v<Sample> ? 1U << 31 : 0;
  const double w0 = weights[0] * scale;
  const double w1 = weights[1] * scale;
  const double w2 = weights[2] * scale;
  for (int64_t x = 0; x < width; ++x) {
    const double sum = w0 * src[3 * x] + w1 * src[3 * x + 1] + w2 * src[3 * x + 2];
    dst[x] = static_cast<Sample>((pxcr_saturate<int32_t>(sum - bias) >> shift) ^ (bias >> shift));
  }
}

template <typename Sample>
pxcr_status weigh_image(pxcr_image* dst, const pxcr_image* src, const double* weights) {
  if constexpr (std::is_integral_v<Sample>) {
    for (int32_t y = 0; y < src->height; ++y) {
      PXCR_VECTORISED(
          weigh_row(pxcr_image_row<Sample>(dst, y), pxcr_image_row<Sample>(src, y), src->width, weights));
    }
    return PXCR_OK;
  } else {
    return PXCR_FAILED;
  }
}

}  // namespace

pxcr_status pxcr_image_channels_to_mono(pxcr_image* dst, const pxcr_image* src, const double weights[3]) {
  if (!dst || !src) return PXCR_NULL_ARG;
  if (dst->type != src->type || !pxcr_image_same_size(dst, src)) return PXCR_FAILED;
  if (src->channels != 3 || dst->channels != 1) return PXCR_FAILED;
  if (!weights) return PXCR_NULL_ARG;
  if (std::any_of(weights, weights + 3, [](double w) { return std::fabs(w) > 1; })) return PXCR_OUT_OF_RANGE;

  return pxcr_with_sample_type(
      src->type, [&]<typename Sample>(Sample) { return weigh_image<Sample>(dst, src, weights); });
}

pxcr_status pxcr_image_to_mono_default(pxcr_image* dst, const pxcr_image* src) {
  constexpr double luminance[3] = {0.2125, 0.7154, 0.0721};
  return pxcr_image_channels_to_mono(dst, src, luminance);
}
