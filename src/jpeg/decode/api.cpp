// The decoder's public operations.

#include <algorithm>
#include <array>

#include "jpeg/decode/decoder.h"
#include "jpeg/decode/marker_loop.h"
#include "jpeg/decode/output_image.h"
#include "jpeg/decode/paths.h"
#include "jpeg/decode/progressive.h"
#include "jpeg/decode/sequential.h"
#include "jpeg/jpeg.h"

namespace {

// Whether an Adobe segment says that the components are not transformed.
bool adobe_says_untransformed(const jpeg_decoder& decoder) {
  return jpeg_dec_has(decoder, JPEG_DEC_ADOBE) && !jpeg_dec_has(decoder, JPEG_DEC_ADOBE_TRANSFORM);
}

// The identifiers 'R', 'G' and 'B' name the components of a frame that no segment describes.
bool identifiers_say_rgb(const jpeg_decoder& decoder) {
  constexpr std::array<uint8_t, 3> rgb = {'R', 'G', 'B'};
  return std::equal(rgb.begin(), rgb.end(), decoder.comp_id.begin());
}

// Three DCT components are YCbCr unless something says otherwise. A JFIF segment says YCbCr whatever else is
// there, and most decoders let it win, so it does here too; then an Adobe segment says which, and then the
// identifiers may.
bool dct_holds_rgb(const jpeg_decoder& decoder) {
  if (jpeg_dec_has(decoder, JPEG_DEC_JFIF)) return false;
  if (jpeg_dec_has(decoder, JPEG_DEC_ADOBE)) return !jpeg_dec_has(decoder, JPEG_DEC_ADOBE_TRANSFORM);
  return identifiers_say_rgb(decoder);
}

// Three lossless components are R, G and B unless a JFIF segment says YCbCr. Beside an Adobe segment of
// transform 0 they stay R, G and B, as lossless decoders read them.
bool lossless_holds_rgb(const jpeg_decoder& decoder) {
  if (jpeg_dec_has(decoder, JPEG_DEC_JPEGLS)) return true;
  return !jpeg_dec_has(decoder, JPEG_DEC_JFIF) || adobe_says_untransformed(decoder);
}

// A JPEG-LS frame whose colour transform cannot be undone holds components that no format describes.
pxcr_format colour_type(const jpeg_decoder& decoder) {
  const bool lossless = jpeg_dec_has(decoder, JPEG_DEC_LOSSLESS);
  if (jpeg_dec_has(decoder, JPEG_DEC_JPEGLS) && !jpeg_dec_ls_transform_is_undone(decoder))
    return PXCR_FORMAT_AS_STORED;
  if (decoder.nf == 1) return PXCR_FORMAT_GREY;
  if (decoder.nf == 3) {
    const bool rgb = lossless ? lossless_holds_rgb(decoder) : dct_holds_rgb(decoder);
    return rgb ? PXCR_FORMAT_RGB : PXCR_FORMAT_YCBCR;
  }
  if (decoder.nf != 4) return PXCR_FORMAT_AS_STORED;
  if (jpeg_dec_has(decoder, JPEG_DEC_ADOBE_TRANSFORM)) return PXCR_FORMAT_YCCK;
  if (jpeg_dec_has(decoder, JPEG_DEC_ADOBE)) return PXCR_FORMAT_CMYK;
  return lossless ? PXCR_FORMAT_RGBA : PXCR_FORMAT_YCBCR_ALPHA;
}

// The multiple of pixels to which jpeg_decode_get_size rounds a row.
int32_t reported_row_step(const jpeg_decoder& decoder) {
  if (jpeg_dec_has(decoder, JPEG_DEC_JPEGLS)) return 8;
  if (jpeg_dec_has(decoder, JPEG_DEC_LOSSLESS)) return 1;
  return decoder.nf == 1 ? 8 : 16;
}

bool decode_frame(jpeg_decoder& decoder) {
  if (jpeg_dec_has(decoder, JPEG_DEC_REFUSED)) return false;
  jpeg_dec_read_scans(decoder);
  if (jpeg_dec_has(decoder, JPEG_DEC_FAILED)) return false;
  if (jpeg_dec_has(decoder, JPEG_DEC_LOSSLESS)) return jpeg_dec_lossless_finish(decoder);
  if (decoder.progressive) return jpeg_dec_progressive_finish(decoder);
  return jpeg_dec_is_complete(decoder);
}

// Leaves only what the getters need, and gives back to the stream what was read ahead.
void end_decoding(jpeg_decoder& decoder) {
  decoder.sequential = nullptr;
  decoder.progressive = nullptr;
  decoder.lossless_work = nullptr;
  decoder.window = {};
  decoder.stream.buf = nullptr;
  const jpeg_stream_ops& ops = *decoder.stream.ops;
  const int32_t unread = jpeg_stream_unread(decoder.stream);
  if (ops.seek && unread > 0) ops.seek(ops.handle, -unread, SEEK_CUR);
}

}  // namespace

int32_t jpeg_decode_init(jpeg_decoder** decoder, const jpeg_stream_ops* ops) {
  *decoder = nullptr;
  heap_object<jpeg_decoder> made = heap_object_new<jpeg_decoder>();
  if (!made) return 1;
  made->window = heap_array_new<uint8_t>(JPEG_STREAM_WINDOW);
  if (!made->window) return 1;
  made->stream = {.buf = made->window.data(), .ops = ops};
  made->bits.stream = &made->stream;
  if (!jpeg_dec_read_header(*made)) made->dec_flags |= JPEG_DEC_REFUSED;
  made->colour_type = colour_type(*made);
  *decoder = made.release();
  return 0;
}

pxcr_image* jpeg_decode_get_size(const jpeg_decoder* decoder) {
  if (jpeg_dec_has(*decoder, JPEG_DEC_REFUSED)) return nullptr;
  const pxcr_type type = jpeg_dec_sample_type(*decoder);
  const jpegls_mapping_table* map = jpeg_dec_selected_map(*decoder);
  const int32_t channels = map ? map->width : decoder->nf;
  const int32_t row_pixels = jpeg_round_up(decoder->frame_width, reported_row_step(*decoder));
  pxcr_image* header = pxcr_image_wrap(type, channels, decoder->frame_width, decoder->frame_height,
                                       row_pixels * channels * pxcr_element_size(type), nullptr);
  jpeg_dec_set_image_format(header, decoder->req_format);
  return header;
}

int32_t jpeg_decode_get_depth(const jpeg_decoder* decoder) { return decoder->precision; }

pxcr_format jpeg_decode_get_type(const jpeg_decoder* decoder) { return decoder->colour_type; }

jpeg_mode jpeg_decode_get_mode(const jpeg_decoder* decoder) {
  if (jpeg_dec_has(*decoder, JPEG_DEC_JPEGLS)) return JPEG_MODE_LS;
  return jpeg_dec_has(*decoder, JPEG_DEC_LOSSLESS) ? JPEG_MODE_LOSSLESS : JPEG_MODE_DCT;
}

jpeg_rate jpeg_decode_get_rate(const jpeg_decoder* decoder) {
  return decoder->nf == 3 ? jpeg_dec_chroma_rate(*decoder) : JPEG_RATE_OTHER;
}

int32_t jpeg_decode_get_length(const jpeg_decoder* decoder) {
  return pxcr_saturate<int32_t>(decoder->stream.total - std::max(jpeg_stream_unread(decoder->stream), 0));
}

int32_t jpeg_decode_set_format(jpeg_decoder* decoder, int32_t format) {
  decoder->req_format = pxcr_format{format};
  return 0;
}

int32_t jpeg_decode_set_filter(jpeg_decoder* decoder, int32_t filter) {
  decoder->dec_flags &= ~JPEG_DEC_REPLICATE;
  if (filter == JPEG_FILTER_REPLICATE) decoder->dec_flags |= JPEG_DEC_REPLICATE;
  return 0;
}

pxcr_image* jpeg_decode(pxcr_image* image, jpeg_decoder* decoder) {
  if (!decoder || !decoder->window) return nullptr;
  decoder->image = image;
  const bool decoded = decode_frame(*decoder);
  end_decoding(*decoder);
  pxcr_image_ptr made = std::move(decoder->own_image);
  if (!decoded) return nullptr;
  jpeg_dec_set_image_format(decoder->image, decoder->req_format);
  return image ? image : made.release();
}

void jpeg_decode_free(jpeg_decoder* decoder) {
  if (decoder) heap_deleter{}(decoder);
}

pxcr_image* jpeg_decode_file(FILE* file) {
  const jpeg_stream_ops ops{.handle = file, .read = jpeg_stdio_read};
  jpeg_decoder* decoder = nullptr;
  jpeg_decode_init(&decoder, &ops);
  const jpeg_decoder_ptr owner(decoder);
  return jpeg_decode(nullptr, decoder);
}
