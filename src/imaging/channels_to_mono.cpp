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

// Rows are bytes, and samples are taken through pxcr_load and pxcr_store, since an image's data need not be
// aligned to its type.
template <typename Sample>
PXCR_INLINE void weigh_row(uint8_t* __restrict dst, const uint8_t* __restrict src, int32_t width,
                           const double* weights) {
  // The shift is 24 for 8-bit samples, 16 for 16-bit and 0 for 32-bit, so the scaled limits of the
  // type meet those of an int32.
  constexpr int shift = 32 - 8 * sizeof(Sample);
  constexpr double scale = 1 << shift;
  // An unsigned range starts at 0, so it is moved down by half to centre it on that of an int32.
  constexpr uint32_t bias = std::is_unsigned_v<Sample> ? 1U << 31 : 0;
  const double w0 = weights[0] * scale;
  const double w1 = weights[1] * scale;
  const double w2 = weights[2] * scale;
  for (int64_t x = 0; x < width; ++x) {
    const double sum = w0 * pxcr_load<Sample>(src, 3 * x) + w1 * pxcr_load<Sample>(src, 3 * x + 1) +
                       w2 * pxcr_load<Sample>(src, 3 * x + 2);
    // For uint8_t, a sum of 200.7 is 72.7 * 2^24 once the bias is off; the shift leaves 72 and the
    // XOR with 128 gives 200. A sum of 300 saturates, shifts to 127 and ends as 255, while -5
    // shifts to -128 and ends as 0.
    pxcr_store(dst, x, static_cast<Sample>((pxcr_saturate<int32_t>(sum - bias) >> shift) ^ (bias >> shift)));
  }
}

// The one kernel of the family; strides count bytes.
template <typename Sample>
int32_t weigh_rows(const void* src, int64_t src_stride, void* dst, int64_t dst_stride, int32_t width,
                   int32_t height, const double* weights) {
  for (int32_t y = 0; y < height; ++y) {
    PXCR_VECTORISED(weigh_row<Sample>(static_cast<uint8_t*>(dst) + y * dst_stride,
                                      static_cast<const uint8_t*>(src) + y * src_stride, width, weights));
  }
  return PXCR_OK;
}

// Both factors are widened before they are multiplied, since 2^30 int32 elements already span 2^32
// bytes.
template <typename Sample>
int32_t weigh_typed_rows(const Sample* src, int32_t src_stride, Sample* dst, int32_t dst_stride,
                         int32_t width, int32_t height, const double* weights) {
  return weigh_rows<Sample>(src, int64_t{src_stride} * int64_t{sizeof(Sample)}, dst,
                            int64_t{dst_stride} * int64_t{sizeof(Sample)}, width, height, weights);
}

template <typename Sample>
pxcr_status weigh_image(pxcr_image* dst, const pxcr_image* src, const double* weights) {
  // Chosen at compile time, so weigh_row, whose shift would be negative for double, is not
  // instantiated for floating-point samples. The image's stride goes through unscaled because
  // weigh_rows counts bytes.
  if constexpr (std::is_integral_v<Sample>) {
    return static_cast<pxcr_status>(
        weigh_rows<Sample>(src->data, src->stride, dst->data, dst->stride, src->width, src->height, weights));
  } else {
    return PXCR_FAILED;
  }
}

}  // namespace

pxcr_status pxcr_image_channels_to_mono(pxcr_image* dst, const pxcr_image* src, const double weights[3]) {
  if (!dst || !src) return PXCR_NULL_ARG;
  // Only the source's width and height reach the loops, so a destination of another size has to be
  // turned away here.
  if (dst->type != src->type || !pxcr_image_same_size(dst, src)) return PXCR_FAILED;
  if (src->channels != 3 || dst->channels != 1) return PXCR_FAILED;
  if (!weights) return PXCR_NULL_ARG;
  if (std::any_of(weights, weights + 3, [](double w) { return std::fabs(w) > 1; })) return PXCR_OUT_OF_RANGE;

  // The lambda's argument serves only for its type, which picks the kernel.
  return pxcr_with_sample_type(
      src->type, [&]<typename Sample>(Sample) { return weigh_image<Sample>(dst, src, weights); });
}

pxcr_status pxcr_image_to_mono_default(pxcr_image* dst, const pxcr_image* src) {
  constexpr double luminance[3] = {0.2125, 0.7154, 0.0721};
  return pxcr_image_channels_to_mono(dst, src, luminance);
}

// The null, size and weight checks of the image operation are not made here, so they fall to the
// caller.
int32_t pxcr_channels_to_mono_u8(const uint8_t* src, int32_t src_stride, uint8_t* dst, int32_t dst_stride,
                                 int32_t width, int32_t height, const double weights[3]) {
  return weigh_typed_rows(src, src_stride, dst, dst_stride, width, height, weights);
}

// Without a bias, a sum of 40000 passes the int32 limit once scaled by 2^16, saturates and shifts
// back to 32767.
int32_t pxcr_channels_to_mono_s16(const int16_t* src, int32_t src_stride, int16_t* dst, int32_t dst_stride,
                                  int32_t width, int32_t height, const double weights[3]) {
  return weigh_typed_rows(src, src_stride, dst, dst_stride, width, height, weights);
}

int32_t pxcr_channels_to_mono_u16(const uint16_t* src, int32_t src_stride, uint16_t* dst, int32_t dst_stride,
                                  int32_t width, int32_t height, const double weights[3]) {
  return weigh_typed_rows(src, src_stride, dst, dst_stride, width, height, weights);
}

// Shift and bias are both 0 for this type, so the saturated sum is already the sample.
int32_t pxcr_channels_to_mono_s32(const int32_t* src, int32_t src_stride, int32_t* dst, int32_t dst_stride,
                                  int32_t width, int32_t height, const double weights[3]) {
  return weigh_typed_rows(src, src_stride, dst, dst_stride, width, height, weights);
}
