/*
 * Converts a row of full-resolution components to a row of output pixels. jpeg_dec_make_pixels
 * tries its cases in order: plain interleaving, inks, direct conversions, and at last separate
 * colour rows that are put in channel order and interleaved. Intermediate rows live in a scratch
 * image that conversions overwrite, except for the opaque row, which is filled once and then only
 * read. One scratch image can therefore serve just one conversion at a time.
 */
#include "jpeg/decode/pixels.h"

#include <algorithm>
#include <type_traits>

#include "jpeg/decode/row_kernels.h"

namespace {

// The scratch rows. The last four are one row of interleaved pixels.
enum scratch_row { OPAQUE, RED, GREEN, BLUE, BLACK, PIXELS, SCRATCH_ROWS = PIXELS + 4 };

template <typename Sample>
using component_rows = jpeg_per_component<const Sample*>;

// Borrowed pointers, to component rows or to scratch rows; the latter hold only until the next
// conversion.
template <typename Sample>
struct colour_rows {
  const Sample *red, *green, *blue, *alpha;
};

template <typename Sample>
void interleave(Sample* dst, const component_rows<Sample>& c, int32_t channels, int32_t n) {
  using kernels = jpeg_row_kernels<Sample>;
  switch (channels) {
    case 1: std::copy_n(c[0], n, dst); break;
    case 2: kernels::interleave2(dst, c[0], c[1], n); break;
    case 3: kernels::interleave3(dst, c[0], c[1], c[2], n); break;
    default: kernels::interleave4(dst, c[0], c[1], c[2], c[3], n);
  }
}

// BGR leaves the fourth entry null, which interleaving three channels does not read. RGB and RGBA
// both take the default.
template <typename Sample>
component_rows<Sample> in_channel_order(const colour_rows<Sample>& rows, pxcr_format format) {
  switch (format) {
    case PXCR_FORMAT_BGR: return {rows.blue, rows.green, rows.red};
    case PXCR_FORMAT_ARGB: return {rows.alpha, rows.red, rows.green, rows.blue};
    case PXCR_FORMAT_ABGR: return {rows.alpha, rows.blue, rows.green, rows.red};
    default: return {rows.red, rows.green, rows.blue, rows.alpha};
  }
}

template <typename Sample>
colour_rows<Sample> colours_of_grey_or_ycbcr(const component_rows<Sample>& c, int32_t n, pxcr_format source,
                                             const pxcr_image* scratch) {
  const auto row = [&](scratch_row index) { return pxcr_image_row<Sample>(scratch, index); };
  if (source == PXCR_FORMAT_GREY) return {c[0], c[0], c[0], row(OPAQUE)};
  if (source == PXCR_FORMAT_RGB) return {c[0], c[1], c[2], row(OPAQUE)};
  // The kernel gives interleaved RGB, so it goes through PIXELS and is split again to allow other
  // channel orders.
  jpeg_row_kernels<Sample>::ycbcr_to_rgb(row(PIXELS), c[0], c[1], c[2], n);
  jpeg_row_kernels<Sample>::deinterleave3(row(RED), row(GREEN), row(BLUE), row(PIXELS), n);
  return {row(RED), row(GREEN), row(BLUE), source == PXCR_FORMAT_YCBCR_ALPHA ? c[3] : row(OPAQUE)};
}

// Grey from R, G and B, weighed as in lossless frames. Samples of 12 bits are weighed as the unsigned values
// that they are.
template <typename Sample>
void weigh_rgb(Sample* dst, const component_rows<Sample>& c, int32_t n, const pxcr_image* scratch) {
  Sample* rgb = pxcr_image_row<Sample>(scratch, PIXELS);
  jpeg_row_kernels<Sample>::interleave3(rgb, c[0], c[1], c[2], n);
  const pxcr_type type = scratch->type == PXCR_TYPE_S16 ? PXCR_TYPE_U16 : scratch->type;
  const int32_t grey_bytes = n * static_cast<int32_t>(sizeof(Sample));
  pxcr_image grey, colours;
  pxcr_image_fill_header(&grey, type, 1, n, 1, grey_bytes, dst);
  pxcr_image_fill_header(&colours, type, 3, n, 1, 3 * grey_bytes, rgb);
  pxcr_image_channels_to_mono(&grey, &colours, JPEG_LUMA_WEIGHTS);
}

// Files with an Adobe segment store inks inverted, 255 for none: a value is the light that its ink lets
// through. The Y, Cb and Cr of YCCK are those of the inks themselves.

PXCR_INLINE uint8_t darken(uint32_t light, uint32_t black) { return (light * black + 255) >> 8; }

// Adding 255 before the shift makes 255 neutral: light 255 with black 128 gives 32895 >> 8 = 128,
// while 200 with 100 gives 79. dst may be the light row itself, as it is for YCCK.
PXCR_INLINE void darken_row(uint8_t* dst, const uint8_t* light, const uint8_t* black, int32_t n) {
  for (int32_t i = 0; i < n; ++i) dst[i] = darken(light[i], black[i]);
}

PXCR_INLINE void invert_row(uint8_t* row, int32_t n) {
  for (int32_t i = 0; i < n; ++i) row[i] = ~row[i];
}

// The weights of ITU-R BT.601, times 65536.
PXCR_INLINE uint32_t luma(uint32_t red, uint32_t green, uint32_t blue) {
  // The weights add up to 65536, so three equal inputs come back unchanged; 32768 rounds to
  // nearest.
  return (19595 * red + 38470 * green + 7471 * blue + 32768) >> 16;
}

PXCR_INLINE void inks_to_grey(uint8_t* __restrict dst, component_rows<uint8_t> c, int32_t n,
                              pxcr_format source) {
  if (source == PXCR_FORMAT_YCCK) {
    // Y measures ink, so 255 - Y is the light: Y 55 with black 100 gives darken(200, 100) = 79.
    for (int32_t i = 0; i < n; ++i) dst[i] = darken(255 - c[0][i], c[3][i]);
  } else {
    for (int32_t i = 0; i < n; ++i) dst[i] = darken(luma(c[0][i], c[1][i], c[2][i]), c[3][i]);
  }
}

colour_rows<uint8_t> colours_of_inks(component_rows<uint8_t> c, int32_t n, pxcr_format source,
                                     const pxcr_image* scratch) {
  const auto row = [&](int index) { return pxcr_image_row(scratch, index); };
  if (source == PXCR_FORMAT_YCCK) {
    pxcr_jpeg_ycck_to_cmyk(row(PIXELS), c[0], c[1], c[2], c[3], n);
    pxcr_deinterleave_u8_4ch(row(RED), row(GREEN), row(BLUE), row(BLACK), row(PIXELS), n);
    c = {row(RED), row(GREEN), row(BLUE), row(BLACK)};
  }
  // RED, GREEN and BLUE are overwritten in turn while c[3] is still needed, which is why YCCK
  // keeps its black in a row of its own.
  for (int i = 0; i < 3; ++i) PXCR_VECTORISED(darken_row(row(RED + i), c[i], c[3], n));
  return {row(RED), row(GREEN), row(BLUE), row(OPAQUE)};
}

void convert_inks(uint8_t* dst, const component_rows<uint8_t>& c, int32_t n, const jpeg_output_plan& plan,
                  const pxcr_image* scratch) {
  if (plan.format == PXCR_FORMAT_GREY) {
    PXCR_VECTORISED(inks_to_grey(dst, c, n, plan.source));
  } else if (plan.format == PXCR_FORMAT_CMYK) {
    pxcr_jpeg_ycck_to_cmyk(dst, c[0], c[1], c[2], c[3], n);
    // Turns light into amounts of ink, black included, so that 0 means none. Components that were
    // CMYK in the file are not inverted, as they are interleaved before this function is reached.
    PXCR_VECTORISED(invert_row(dst, 4 * n));
  } else {
    const colour_rows<uint8_t> colours = colours_of_inks(c, n, plan.source, scratch);
    interleave(dst, in_channel_order(colours, plan.format), plan.channels, n);
  }
}

}  // namespace

pxcr_image_ptr jpeg_dec_pixel_scratch(pxcr_type type, int32_t n) {
  // One channel, n wide: the four rows from PIXELS on together have room for n pixels of four
  // samples.
  pxcr_image_ptr scratch(pxcr_image_create(type, 1, n, SCRATCH_ROWS));
  if (!scratch) return nullptr;
  if (type == PXCR_TYPE_U8) {
    std::fill_n(pxcr_image_row<uint8_t>(scratch.get(), OPAQUE), n, 255);
  } else {
    std::fill_n(pxcr_image_row<int16_t>(scratch.get(), OPAQUE), n, 4095);
  }
  return scratch;
}

template <typename Sample>
void jpeg_dec_make_pixels(Sample* dst, const component_rows<Sample>& components, int32_t n,
                          const jpeg_output_plan& plan, const pxcr_image* scratch) {
  // This test has to come first: inks asked for as stored would otherwise be darkened into RGB
  // below.
  if (plan.format == PXCR_FORMAT_AS_STORED || plan.format == plan.source) {
    interleave(dst, components, plan.channels, n);
    return;
  }

  // The ink conversions take bytes only, so this part must not be compiled for int16_t.
  if constexpr (std::is_same_v<Sample, uint8_t>) {
    if (plan.source == PXCR_FORMAT_CMYK || plan.source == PXCR_FORMAT_YCCK) {
      convert_inks(dst, components, n, plan, scratch);
      return;
    }
    // YCbCr with alpha goes on to the general path, since this call is given no fourth row.
    if (plan.source == PXCR_FORMAT_YCBCR && plan.format == PXCR_FORMAT_ARGB) {
      pxcr_jpeg_ycbcr_to_argb(dst, components[0], components[1], components[2], n);
      return;
    }
  }
  if (plan.source == PXCR_FORMAT_RGB && plan.format == PXCR_FORMAT_GREY) {
    weigh_rgb(dst, components, n, scratch);
    return;
  }
  // RGB from RGB has left at the first test, so the source is YCbCr here, and its alpha, if any,
  // is dropped.
  if (plan.source != PXCR_FORMAT_GREY && plan.format == PXCR_FORMAT_RGB) {
    jpeg_row_kernels<Sample>::ycbcr_to_rgb(dst, components[0], components[1], components[2], n);
    return;
  }
  const colour_rows<Sample> colours = colours_of_grey_or_ycbcr(components, n, plan.source, scratch);
  interleave(dst, in_channel_order(colours, plan.format), plan.channels, n);
}

// Callers see only the declaration, so each sample type in use needs its instantiation here.
template void jpeg_dec_make_pixels(uint8_t*, const component_rows<uint8_t>&, int32_t, const jpeg_output_plan&,
                                   const pxcr_image*);
template void jpeg_dec_make_pixels(int16_t*, const component_rows<int16_t>&, int32_t, const jpeg_output_plan&,
                                   const pxcr_image*);
