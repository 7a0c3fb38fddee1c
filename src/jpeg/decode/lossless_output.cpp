#include "jpeg/decode/lossless_output.h"

#include <algorithm>
#include <array>
#include <type_traits>

#include "jpeg/decode/output_image.h"
#include "jpeg/decode/paths.h"
#include "jpeg/decode/row_kernels.h"

namespace {

// What decoded samples of so many channels are. Four from one component are the entries of a mapping table.
pxcr_format stored_format(const jpeg_decoder& decoder, int32_t channels) {
  switch (channels) {
    case 1: return PXCR_FORMAT_GREY;
    case 3: return decoder.nf == 3 ? decoder.colour_type : PXCR_FORMAT_RGB;
    case 4: return decoder.nf == 4 ? decoder.colour_type : PXCR_FORMAT_RGBA;
    default: return PXCR_FORMAT_AS_STORED;
  }
}

// YCbCr has colours only at the precisions of DCT frames, whose conversions it takes.
bool has_colours(const jpeg_decoder& decoder) { return decoder.precision == 8 || decoder.precision == 12; }

// Where YCbCr has no colours, it comes as it is: never as R, G and B.
pxcr_format automatic_format(const jpeg_decoder& decoder, int32_t channels) {
  const pxcr_format stored = stored_format(decoder, channels);
  return stored == PXCR_FORMAT_YCBCR && has_colours(decoder) ? PXCR_FORMAT_RGB : stored;
}

bool needs_conversion(const jpeg_decoder& decoder, int32_t channels) {
  return decoder.req_format != PXCR_FORMAT_AS_STORED &&
         decoder.req_format != stored_format(decoder, channels);
}

bool can_convert(const jpeg_decoder& decoder, int32_t channels) {
  const pxcr_format stored = stored_format(decoder, channels);
  if (stored == PXCR_FORMAT_YCBCR) return decoder.req_format == PXCR_FORMAT_GREY || has_colours(decoder);
  if (channels == 1 || channels == 3) return true;
  if (jpeg_dec_has(decoder, JPEG_DEC_HIGH_PRECISION)) return false;
  return stored == PXCR_FORMAT_RGBA || (stored == PXCR_FORMAT_CMYK && decoder.req_format != PXCR_FORMAT_RGBA);
}

// Settles an automatic request. Returns the channels of the output, or 0 when no conversion serves it.
int32_t jpeg_dec_resolve_format(jpeg_decoder& decoder, int32_t channels) {
  if (decoder.req_format == PXCR_FORMAT_AUTO) decoder.req_format = automatic_format(decoder, channels);
  if (!needs_conversion(decoder, channels)) return channels;
  if (!can_convert(decoder, channels)) return 0;
  switch (decoder.req_format) {
    case PXCR_FORMAT_GREY: return 1;
    case PXCR_FORMAT_RGB:
    case PXCR_FORMAT_BGR: return 3;
    case PXCR_FORMAT_ARGB:
    case PXCR_FORMAT_ABGR:
    case PXCR_FORMAT_RGBA: return 4;
    default: return 0;
  }
}

// The largest sample. The entries of a mapping table fill their bytes however few bits its indices have.
int32_t opaque_alpha(const jpeg_decoder& decoder, const pxcr_image* source) {
  const bool byte_palette = source->type == PXCR_TYPE_U8 && source->channels != decoder.nf;
  return byte_palette ? UINT8_MAX : (1 << decoder.precision) - 1;
}

// Each pixel is read whole before it is written, so the two images may be one.
template <typename Sample, int SourceChannels>
void map_pixels(pxcr_image* output, const pxcr_image* source, auto convert) {
  const int32_t width = source->width;
  for (int32_t y = 0; y < source->height; ++y) {
    const Sample* from = pxcr_image_row<Sample>(source, y);
    Sample* to = pxcr_image_row<Sample>(output, y);
    for (int32_t x = 0; x < width; ++x, from += SourceChannels) {
      for (const int32_t sample : convert(from)) *to++ = sample;
    }
  }
}

struct colour {
  int32_t red, green, blue, alpha;
};

// Calls `write` with what lays out a colour in the order of the requested format.
void with_arrangement(const jpeg_decoder& decoder, auto write) {
  switch (decoder.req_format) {
    case PXCR_FORMAT_RGB: return write([](colour c) { return std::array{c.red, c.green, c.blue}; });
    case PXCR_FORMAT_BGR: return write([](colour c) { return std::array{c.blue, c.green, c.red}; });
    case PXCR_FORMAT_ARGB: return write([](colour c) { return std::array{c.alpha, c.red, c.green, c.blue}; });
    case PXCR_FORMAT_ABGR: return write([](colour c) { return std::array{c.alpha, c.blue, c.green, c.red}; });
    default: return write([](colour c) { return std::array{c.red, c.green, c.blue, c.alpha}; });
  }
}

// Writes the colour that `read` makes of each source pixel in the order of the requested format.
template <typename Sample, int SourceChannels>
void write_colours(const jpeg_decoder& decoder, const pxcr_image* source, auto read) {
  with_arrangement(decoder, [&](auto arrange) {
    map_pixels<Sample, SourceChannels>(decoder.image, source,
                                       [=](const Sample* pixel) { return arrange(read(pixel)); });
  });
}

template <typename Sample>
void jpeg_dec_expand_grey(const jpeg_decoder& decoder, const pxcr_image* source) {
  const int32_t alpha = opaque_alpha(decoder, source);
  write_colours<Sample, 1>(decoder, source, [=](const Sample* g) { return colour{*g, *g, *g, alpha}; });
}

// Decoded 16-bit images say that they are signed, but their samples are not.
pxcr_image as_unsigned(const pxcr_image* image) {
  pxcr_image view = *image;
  if (view.type == PXCR_TYPE_S16) view.type = PXCR_TYPE_U16;
  return view;
}

template <typename Sample>
void jpeg_dec_convert_3ch(const jpeg_decoder& decoder, const pxcr_image* source) {
  if (decoder.req_format == PXCR_FORMAT_GREY) {
    pxcr_image grey = as_unsigned(decoder.image);
    const pxcr_image rgb = as_unsigned(source);
    pxcr_image_channels_to_mono(&grey, &rgb, JPEG_LUMA_WEIGHTS);
    return;
  }
  const int32_t alpha = opaque_alpha(decoder, source);
  write_colours<Sample, 3>(decoder, source, [=](const Sample* c) { return colour{c[0], c[1], c[2], alpha}; });
}

// The kernels of the DCT frames' output take their samples by planes: 8-bit ones as bytes, 12-bit ones as
// signed 16-bit values of 0 to 4095, which a broken stream may exceed.
template <typename Sample>
using kernel_sample = std::conditional_t<std::is_same_v<Sample, uint8_t>, uint8_t, int16_t>;

constexpr int32_t PIECE = 256;  // pixels converted at a time

// Converts n pixels of Y, Cb and Cr to R, G and B.
template <typename Sample>
void ycbcr_piece_to_rgb(kernel_sample<Sample>* rgb, const Sample* pixels, int32_t n) {
  using planar = kernel_sample<Sample>;
  constexpr Sample largest = std::is_same_v<Sample, uint8_t> ? UINT8_MAX : 4095;
  std::array<std::array<planar, PIECE>, 3> planes;
  for (int32_t i = 0; i < n; ++i) {
    for (int c = 0; c < 3; ++c) planes[c][i] = static_cast<planar>(std::min(pixels[3 * i + c], largest));
  }
  jpeg_row_kernels<planar>::ycbcr_to_rgb(rgb, planes[0].data(), planes[1].data(), planes[2].data(), n);
}

// Y, Cb and Cr become colours as in a DCT frame of the same precision, and grey is their Y. A piece of a row
// is read whole before it is written, so the two images may be one.
template <typename Sample>
void jpeg_dec_convert_ycbcr(const jpeg_decoder& decoder, const pxcr_image* source) {
  if (decoder.req_format == PXCR_FORMAT_GREY) {
    map_pixels<Sample, 3>(decoder.image, source, [](const Sample* c) { return std::array{int32_t{c[0]}}; });
    return;
  }
  const int32_t alpha = opaque_alpha(decoder, source);
  with_arrangement(decoder, [&](auto arrange) {
    std::array<kernel_sample<Sample>, 3 * PIECE> rgb;
    for (int32_t y = 0; y < source->height; ++y) {
      const Sample* from = pxcr_image_row<Sample>(source, y);
      Sample* to = pxcr_image_row<Sample>(decoder.image, y);
      for (int32_t x = 0; x < source->width; x += PIECE) {
        const int32_t n = std::min(PIECE, source->width - x);
        ycbcr_piece_to_rgb(rgb.data(), from + 3 * x, n);
        for (int32_t i = 0; i < n; ++i) {
          const colour c{rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2], alpha};
          for (const int32_t sample : arrange(c)) *to++ = sample;
        }
      }
    }
  });
}

int32_t weigh(const uint8_t* c) {
  return pxcr_saturate<uint8_t>(c[0] * JPEG_LUMA_WEIGHTS[0] + c[1] * JPEG_LUMA_WEIGHTS[1] +
                                c[2] * JPEG_LUMA_WEIGHTS[2]);
}

// The light that an ink and the black ink leave.
int32_t light_under(int32_t ink, int32_t black) { return ((255 - ink) * (255 - black) + 255) >> 8; }

void jpeg_dec_convert_4ch(const jpeg_decoder& decoder, const pxcr_image* source) {
  const bool inks = stored_format(decoder, 4) == PXCR_FORMAT_CMYK;
  if (decoder.req_format == PXCR_FORMAT_GREY) {
    map_pixels<uint8_t, 4>(decoder.image, source, [=](const uint8_t* c) {
      return std::array{inks ? light_under(weigh(c), c[3]) : weigh(c)};
    });
  } else if (inks) {
    const int32_t alpha = opaque_alpha(decoder, source);
    write_colours<uint8_t, 4>(decoder, source, [=](const uint8_t* c) {
      return colour{light_under(c[0], c[3]), light_under(c[1], c[3]), light_under(c[2], c[3]), alpha};
    });
  } else {
    const auto as_stored = [](const uint8_t* c) { return colour{c[0], c[1], c[2], c[3]}; };
    write_colours<uint8_t, 4>(decoder, source, as_stored);
  }
}

template <typename Sample>
void convert(const jpeg_decoder& decoder, const pxcr_image* source) {
  switch (source->channels) {
    case 1: return jpeg_dec_expand_grey<Sample>(decoder, source);
    case 3:
      return stored_format(decoder, 3) == PXCR_FORMAT_YCBCR ? jpeg_dec_convert_ycbcr<Sample>(decoder, source)
                                                            : jpeg_dec_convert_3ch<Sample>(decoder, source);
    default: return jpeg_dec_convert_4ch(decoder, source);
  }
}

}  // namespace

bool jpeg_dec_lossless_frame_is_supported(const jpeg_decoder& decoder) {
  // The sampling factors of a lone component mean nothing (T.81 A.2.2).
  for (int c = 0; decoder.nf > 1 && c < decoder.nf; ++c) {
    if (decoder.comp_h[c] != 1 || decoder.comp_v[c] != 1) return false;
  }
  return decoder.precision >= 1 && decoder.precision <= 16;
}

bool jpeg_dec_obtain_lossless_images(jpeg_decoder& decoder, int32_t channels, int32_t row_pixels,
                                     int32_t converted_row_pixels) {
  const int32_t output_channels = jpeg_dec_resolve_format(decoder, channels);
  if (output_channels < 1 || output_channels > PXCR_MAX_CHANNELS) return false;
  const pxcr_type type = jpeg_dec_sample_type(decoder);
  if (output_channels != channels) {
    decoder.lossless_work.reset(
        pxcr_image_create_zeroed(type, channels, decoder.frame_width, decoder.frame_height));
    if (!decoder.lossless_work) return false;
    row_pixels = converted_row_pixels;
  }
  return jpeg_dec_obtain_image(decoder, output_channels,
                               pxcr_packed_row_size(type, output_channels, row_pixels));
}

bool jpeg_dec_lossless_finish(jpeg_decoder& decoder) {
  if (decoder.comps_done == 0) return false;
  pxcr_image* source = jpeg_dec_lossless_target(decoder);
  if (jpeg_dec_has(decoder, JPEG_DEC_JPEGLS) && decoder.ls_transform != JPEGLS_TRANSFORM_NONE) {
    // Only where every component has been decoded; a scan may have been cut short.
    const int32_t rows = std::min({decoder.ls_rows[0], decoder.ls_rows[1], decoder.ls_rows[2]});
    jpegls_undo_transform(source, decoder.ls_transform, decoder.precision, rows);
  }
  if (needs_conversion(decoder, source->channels)) {
    source->type == PXCR_TYPE_U8 ? convert<uint8_t>(decoder, source) : convert<uint16_t>(decoder, source);
  }
  decoder.lossless_work.reset();
  decoder.comps_done = decoder.nf;  // in a file cut short, the components without a scan stay blank
  return true;
}
