/*
 * Encodes and decodes JPEG in memory through the libjpeg interface. Each call makes its own codec
 * object, whose error hooks throw and whose destructor releases the library's memory on every way
 * out. Pixels are not copied to an intermediate buffer: both directions hand the library pointers
 * to the image's own rows.
 */
#include "support/peer_jpeg.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <vector>

// After <cstdio>, which it needs but does not include.
#include <jpeglib.h>

namespace {

// libjpeg requires that `error_exit` not return, and throwing meets that. The exception copies the
// text, so the local buffer may go.
[[noreturn]] void throw_message(j_common_ptr codec) {
  char text[JMSG_LENGTH_MAX];
  codec->err->format_message(codec, text);
  throw std::runtime_error(text);
}

// A compressor or decompressor that reports by throwing, and is destroyed with its scope.
template <typename Codec>
struct peer_codec : Codec {
  jpeg_error_mgr errors{};

  // Zeroing the base lets the destructor run even if creation fails, as `jpeg_destroy` skips a
  // codec without a memory manager. `err` must be set before creation, which can already report
  // errors.
  peer_codec() : Codec{} {
    this->err = jpeg_std_error(&errors);
    // Warnings go through `output_message`, so damaged data that libjpeg would tolerate throws as
    // well.
    errors.error_exit = errors.output_message = throw_message;
  }
  // `err` points into this very object, so a copy would refer to the errors of another.
  peer_codec(const peer_codec&) = delete;
  ~peer_codec() { jpeg_destroy(reinterpret_cast<j_common_ptr>(this)); }
};

// The pointers lead into the image, which must outlive them.
std::vector<JSAMPROW> rows_of(const pxcr_image* image) {
  std::vector<JSAMPROW> rows(image->height);
  for (int y = 0; y < image->height; ++y) rows[y] = pxcr_image_row(image, y);
  return rows;
}

void configure(jpeg_compress_struct& encoder, const pxcr_image* image, const peer_jpeg_settings& settings) {
  // Indexed by channel count less one, so an image must have 1 to 4 channels.
  constexpr J_COLOR_SPACE spaces[] = {JCS_GRAYSCALE, JCS_UNKNOWN, JCS_RGB, JCS_CMYK};
  encoder.image_width = image->width;
  encoder.image_height = image->height;
  encoder.input_components = image->channels;
  encoder.in_color_space = spaces[image->channels - 1];
  // Needs the input colour space, from which it picks the one of the file. It overwrites the other
  // settings, so they all come after it.
  jpeg_set_defaults(&encoder);
  if (image->channels == 4 && settings.four_channels == PXCR_FORMAT_YCCK)
    jpeg_set_colorspace(&encoder, JCS_YCCK);
  if (settings.four_channels == PXCR_FORMAT_AS_STORED) encoder.write_Adobe_marker = false;
  jpeg_set_quality(&encoder, settings.quality, true);
  // Luma factors of 2 x 2 against 1 x 1 for the rest give 4:2:0. One channel keeps the defaults.
  for (int c = 0; c < image->channels && image->channels > 1; ++c) {
    encoder.comp_info[c].h_samp_factor = c == 0 ? settings.luma_h : 1;
    encoder.comp_info[c].v_samp_factor = c == 0 ? settings.luma_v : 1;
  }
  encoder.dct_method = JDCT_ISLOW;
  encoder.optimize_coding = settings.optimise;
  // The scan script depends on the components and colour space, so this follows their setup.
  if (settings.progressive) jpeg_simple_progression(&encoder);
}

}  // namespace

byte_string peer_jpeg_encode(const pxcr_image* image, const peer_jpeg_settings& settings) {
  peer_codec<jpeg_compress_struct> encoder;
  jpeg_create_compress(&encoder);
  // Null and 0 make libjpeg allocate the buffer itself and leave its release to the caller, hence
  // the `free` below.
  unsigned char* bytes = nullptr;
  unsigned long length = 0;
  jpeg_mem_dest(&encoder, &bytes, &length);
  configure(encoder, image, settings);
  jpeg_start_compress(&encoder, true);
  // A memory destination never suspends, so one call takes all rows.
  jpeg_write_scanlines(&encoder, rows_of(image).data(), image->height);
  jpeg_finish_compress(&encoder);
  byte_string file(bytes, bytes + length);
  std::free(bytes);
  return file;
}

pxcr_image_ptr peer_jpeg_decode(const byte_string& file, bool interpolate_chroma) {
  peer_codec<jpeg_decompress_struct> decoder;
  jpeg_create_decompress(&decoder);
  jpeg_mem_src(&decoder, file.data(), file.size());
  // Reading the header sets the decoding defaults, so the choices below must follow it.
  jpeg_read_header(&decoder, true);
  decoder.dct_method = JDCT_ISLOW;
  decoder.do_fancy_upsampling = interpolate_chroma;
  decoder.do_block_smoothing = false;
  jpeg_start_decompress(&decoder);
  // The output size and component count are final only after `jpeg_start_decompress`.
  pxcr_image_ptr image(pxcr_image_create(PXCR_TYPE_U8, decoder.output_components, decoder.output_width,
                                         decoder.output_height));
  std::vector<JSAMPROW> rows = rows_of(image.get());
  // A call may return fewer rows than asked for, so each one resumes at `output_scanline`.
  while (decoder.output_scanline < decoder.output_height)
    jpeg_read_scanlines(&decoder, &rows[decoder.output_scanline],
                        decoder.output_height - decoder.output_scanline);
  jpeg_finish_decompress(&decoder);
  return image;
}
