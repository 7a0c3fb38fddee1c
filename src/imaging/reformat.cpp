// Wherever the samples of a row lie side by side, the bands are described as images and take the vectorised
// copy or conversion. Any other layout goes sample by sample.

#include "imaging/reformat.h"

#include <array>

#include "imaging/convert.h"
#include "imaging/copy.h"
#include "imaging/element_types.h"
#include "imaging/numeric.h"

namespace {

// One side of a reformat. The strides count elements.
struct band_layout {
  pxcr_type type;
  int64_t line_stride;
  int64_t pixel_stride;
  // Byte addresses with the band's offset already applied; entries from nbands on stay null.
  std::array<uint8_t*, PXCR_MAX_CHANNELS> first_sample{};
};

// Has to pass before locate_bands runs, since that scales its offsets by the size of the type.
bool is_band_type(pxcr_type type) { return pxcr_type_is_valid(type) && type != PXCR_TYPE_BIT; }

void locate_bands(band_layout& side, const void* const* bands, const int32_t* offsets, int32_t nbands) {
  for (int32_t b = 0; b < nbands; ++b) {
    // Const is dropped so that one struct can describe both sides; the sample loop only loads
    // through the source side.
    auto* base = static_cast<uint8_t*>(const_cast<void*>(bands[b]));
    // Offsets count elements, so an offset of 3 with 4-byte elements moves the address by 12
    // bytes. The product is taken in 64 bits.
    side.first_sample[b] = base + int64_t{offsets[b]} * pxcr_element_size(side.type);
  }
}

// Describes `channels` bands from `band` on as one image; false unless they are its interleaved channels.
bool describe_as_image(pxcr_image* header, const band_layout& side, int32_t band, int32_t channels,
                       int32_t width, int32_t height) {
  const int32_t element_size = pxcr_element_size(side.type);
  const int64_t stride = side.line_stride * element_size;
  // Interleaved channels are exactly as many elements apart as there are channels. The second test
  // refuses a byte stride that would not survive the narrowing to 32 bits.
  if (side.pixel_stride != channels || stride != static_cast<int32_t>(stride)) return false;
  for (int32_t c = 1; c < channels; ++c) {
    if (side.first_sample[band + c] != side.first_sample[band + c - 1] + element_size) return false;
  }
  return pxcr_image_fill_header(header, side.type, channels, width, height, stride, side.first_sample[band]);
}

bool reformat_as_image(const band_layout& dst, const band_layout& src, int32_t band, int32_t channels,
                       int32_t width, int32_t height) {
  pxcr_image to;
  pxcr_image from;
  if (!describe_as_image(&to, dst, band, channels, width, height) ||
      !describe_as_image(&from, src, band, channels, width, height)) {
    return false;
  }
  // Any failure only means that this route did not do the job: pxcr_reformat then goes on to a
  // finer one, which writes the samples itself.
  return (to.type == from.type ? pxcr_image_copy(&to, &from) : pxcr_image_convert_type(&to, &from)) ==
         PXCR_OK;
}

template <typename To, typename From>
pxcr_status reformat_samples(band_layout dst, band_layout src, int32_t band, int32_t width, int32_t height) {
  for (int32_t y = 0; y < height; ++y) {
    // Element indices from the band's first sample, which need not be aligned to its type.
    const int64_t out = y * dst.line_stride;
    // The strides are 64-bit, so row 40000 at a stride of 60000 elements gives index 2400000000
    // without overflow.
    const int64_t in = y * src.line_stride;
    for (int64_t x = 0; x < width; ++x) {
      // Saturation applies per sample: 300 becomes 255 in a uint8_t, and -2.7 becomes -2 in an
      // int16_t.
      pxcr_store(dst.first_sample[band], out + x * dst.pixel_stride,
                 pxcr_saturate<To>(pxcr_load<From>(src.first_sample[band], in + x * src.pixel_stride)));
    }
  }
  return PXCR_OK;
}

}  // namespace

pxcr_status pxcr_reformat(void* const* dst_bands, const void* const* src_bands, int32_t nbands, int32_t width,
                          int32_t height, pxcr_type dst_type, const int32_t* dst_offsets,
                          int32_t dst_line_stride, int32_t dst_pixel_stride, pxcr_type src_type,
                          const int32_t* src_offsets, int32_t src_line_stride, int32_t src_pixel_stride) {
  if (!dst_bands || !src_bands) return PXCR_NULL_ARG;
  // The upper limit on nbands also keeps locate_bands within the fixed first_sample array.
  if (nbands < 1 || nbands > PXCR_MAX_CHANNELS || width <= 0 || height <= 0) return PXCR_FAILED;
  if (!is_band_type(dst_type) || !is_band_type(src_type)) return PXCR_FAILED;
  // Tested last, so a missing offset array together with a width of 0 reports PXCR_FAILED, not
  // PXCR_NULL_ARG.
  if (!dst_offsets || !src_offsets) return PXCR_NULL_ARG;

  band_layout dst{dst_type, dst_line_stride, dst_pixel_stride};
  band_layout src{src_type, src_line_stride, src_pixel_stride};
  locate_bands(dst, dst_bands, dst_offsets, nbands);
  locate_bands(src, src_bands, src_offsets, nbands);

  // The fastest route comes first: all bands as one interleaved image, then each band as a plane,
  // then single samples. Both sides must fit a route. Three bands at a pixel stride of 3 with
  // offsets 2, 1, 0 fail the first test because their addresses descend, and the second because 3
  // is not 1, so they go sample by sample.
  if (reformat_as_image(dst, src, 0, nbands, width, height)) return PXCR_OK;
  for (int32_t band = 0; band < nbands; ++band) {
    if (reformat_as_image(dst, src, band, 1, width, height)) continue;
    // The outer call settles To and the inner one From, so the loop for each pair of types has no
    // type test inside it.
    pxcr_with_sample_type(dst_type, [&]<typename To>(To) {
      return pxcr_with_sample_type(src_type, [&]<typename From>(From) {
        return reformat_samples<To, From>(dst, src, band, width, height);
      });
    });
  }
  return PXCR_OK;
}
