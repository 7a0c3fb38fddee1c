#include "imaging/convert.h"

#include <type_traits>

#include "imaging/element_types.h"
#include "imaging/isa.h"
#include "imaging/numeric.h"

namespace {

// Samples go through pxcr_load and pxcr_store, since an image's data need not be aligned to its type.
template <typename To, typename From>
PXCR_INLINE void convert_run(uint8_t* __restrict dst, const uint8_t* __restrict src, int64_t count) {
  for (int64_t i = 0; i < count; ++i) pxcr_store(dst, i, pxcr_saturate<To>(pxcr_load<From>(src, i)));
}

template <typename To, typename From>
pxcr_status convert_samples(pxcr_image* dst, const pxcr_image* src) {
  const bool one_run = !pxcr_image_rows_not_contiguous(dst) && !pxcr_image_rows_not_contiguous(src);
  const int32_t runs = one_run ? 1 : src->height;
  const int64_t count = int64_t{src->width} * src->channels * (one_run ? src->height : 1);
  for (int32_t y = 0; y < runs; ++y) {
    PXCR_VECTORISED(convert_run<To, From>(pxcr_image_row(dst, y), pxcr_image_row(src, y), count));
  }
  return PXCR_OK;
}

template <typename To>
pxcr_status convert_from_bits(pxcr_image* dst, const pxcr_image* src) {
  const int64_t count = int64_t{src->width} * src->channels;
  const int64_t first = src->bitoffset;  // a local, since the byte stores below might alias the header
  for (int32_t y = 0; y < src->height; ++y) {
    uint8_t* __restrict out = pxcr_image_row(dst, y);
    const uint8_t* __restrict bits = pxcr_image_row(src, y);
    for (int64_t x = 0; x < count; ++x) pxcr_store(out, x, static_cast<To>(pxcr_bit_at(bits, first + x)));
  }
  return PXCR_OK;
}

// Whether the sample at `at` is above zero. Floating values are judged by their pattern, read as an integer
// of their width, which gives a NaN a side too.
template <typename From>
PXCR_INLINE bool above_zero(const uint8_t* at) {
  if constexpr (std::is_floating_point_v<From>) {
    return pxcr_load<std::conditional_t<sizeof(From) == 4, int32_t, int64_t>>(at, 0) > 0;
  } else {
    return pxcr_load<From>(at, 0) > 0;
  }
}

template <typename From>
pxcr_status convert_to_bits(pxcr_image* dst, const pxcr_image* src) {
  const int64_t end = dst->bitoffset + int64_t{src->width} * src->channels;
  for (int32_t y = 0; y < src->height; ++y) {
    uint8_t* bits = pxcr_image_row(dst, y);
    const uint8_t* in = pxcr_image_row(src, y);
    for (int64_t x = dst->bitoffset; x < end; ++bits) {
      unsigned byte = *bits;  // the bits outside the row keep their values
      do {
        const int shift = ~x & 7;
        byte = (byte & ~(1U << shift)) | above_zero<From>(in) << shift;
        in += sizeof(From);
      } while (++x < end && x % 8 != 0);
      *bits = byte;
    }
  }
  return PXCR_OK;
}

}  // namespace

pxcr_status pxcr_image_convert_type(pxcr_image* dst, const pxcr_image* src) {
  if (!dst || !src) return PXCR_NULL_ARG;
  if (dst->channels != src->channels || !pxcr_image_same_size(dst, src)) return PXCR_FAILED;

  if (src->type == PXCR_TYPE_BIT) {
    return pxcr_with_sample_type(dst->type, [&]<typename To>(To) { return convert_from_bits<To>(dst, src); });
  }
  return pxcr_with_sample_type(src->type, [&]<typename From>(From) {
    if (dst->type == PXCR_TYPE_BIT) return convert_to_bits<From>(dst, src);
    return pxcr_with_sample_type(dst->type, [&]<typename To>(To) {
      if constexpr (std::is_same_v<To, From>) {
        return PXCR_FAILED;
      } else {
        return convert_samples<To, From>(dst, src);
      }
    });
  });
}
