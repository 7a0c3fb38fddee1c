#include "jpeg/decode/lossless_output.h"

#include <algorithm>
#include <array>

#include "jpeg/decode/output_image.h"
#include "jpeg/decode/paths.h"

namespace {

// What decoded samples of so many channels are. Four from one component are the entries of a mapping table.
pxcr_format stored_format(const jpeg_decoder& decoder, int32_t channels) {
  switch (channels) {
    case 1: return PXCR_FORMAT_GREY;
    case 3: return PXCR_FORMAT_RGB;
    case 4: return decoder.nf == 4 ? decoder.colour_type : PXCR_FORMAT_RGBA;
    default: return PXCR_FORMAT_AS_STORED;
  }
}

bool needs_conversion(const jpeg_decoder& decoder, int32_t channels) {
  return decoder.req_format != PXCR_FORMAT_AS_STORED &&
         decoder.req_format != stored_format(decoder, channels);
}

bool can_convert(const jpeg_decoder& decoder, int32_t channels) {
  if (channels == 1 || channels == 3) return true;
  const pxcr_format stored = stored_format(decoder, channels);
  if (jpeg_dec_has(decoder, JPEG_DEC_HIGH_PRECISION)) return false;
  return stored == PXCR_FORMAT_RGBA || (stored == PXCR_FORMAT_CMYK && decoder.req_format != PXCR_FORMAT_RGBA);
}

// Settles an automatic request. Returns the channels of the output, or 0 when no conversion serves it.
int32_t jpeg_dec_resolve_format(jpeg_decoder& decoder, int32_t channels) {
  if (decoder.req_format == PXCR_FORMAT_AUTO) decoder.req_format = stored_format(decoder, channels);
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

// Writes the colour that `read` makes of each source pixel in the order of the requested format.
template <typename Sample, int SourceChannels>
void write_colours(const jpeg_decoder& decoder, const pxcr_image* source, auto read) {
  const auto write = [&](auto arrange) {
    map_pixels<Sample, SourceChannels>(decoder.image, source,
                                       [=](const Sample* pixel) { return arrange(read(pixel)); });
  };
  switch (decoder.req_format) {
    case PXCR_FORMAT_RGB: return write([](colour c) { return std::array{c.red, c.green, c.blue}; });
    case PXCR_FORMAT_BGR: return write([](colour c) { return std::array{c.blue, c.green, c.red}; });
    case PXCR_FORMAT_ARGB: return write([](colour c) { return std::array{c.alpha, c.red, c.green, c.blue}; });
    case PXCR_FORMAT_ABGR: return write([](colour c) { return std::array{c.alpha, c.blue, c.green, c.red}; });
    default: return write([](colour c) { return std::array{c.red, c.green, c.blue, c.alpha}; });
  }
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
    case 3: return jpeg_dec_convert_3ch<Sample>(decoder, source);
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
