/*
 * Passes images through CharLS by way of a flat byte buffer. Encoding lays the samples out as the
 * interleave mode demands, sets up the encoder and trims the output to the bytes written; decoding
 * reads the header first and uses it to interpret the buffer. Both directions find a sample with
 * the same position function, so they agree on the layout. Encoding turns an error code into an
 * exception, while decoding turns it into a null image.
 */
#include "support/peer_charls.h"

#include <charls/charls.h>

#include <stdexcept>
#include <string>

#include "support/pictures.h"

namespace {

// The zero value of the code means success.
void require(charls_jpegls_errc result) {
  if (result != charls_jpegls_errc{}) throw std::runtime_error("CharLS: " + std::to_string(int(result)));
}

using encoder_ptr = std::unique_ptr<charls_jpegls_encoder, decltype(&charls_jpegls_encoder_destroy)>;
using decoder_ptr = std::unique_ptr<charls_jpegls_decoder, decltype(&charls_jpegls_decoder_destroy)>;

// CharLS holds the components of a frame without interleaving one after another, each whole.
size_t position_in_buffer(const charls_frame_info& frame, bool planar, int x, int y, int channel) {
  // Widened before multiplying, so large frames do not overflow 32 bits. The result counts
  // samples, not bytes. In a 10 x 4 frame of 3 components, x 2, y 1, channel 1 is pixel 12:
  // position 40 + 12 = 52 when planar, 12 * 3 + 1 = 37 when not.
  const size_t pixel = size_t(y) * frame.width + x;
  return planar ? size_t(channel) * frame.width * frame.height + pixel
                : pixel * frame.component_count + channel;
}

}  // namespace

byte_string charls_encode(const pxcr_image* image, const charls_settings& settings) {
  const charls_frame_info frame{uint32_t(image->width), uint32_t(image->height), settings.depth,
                                image->channels};
  // Interleave 0 codes each component in a scan of its own. With one channel the two layouts are
  // the same.
  const bool planar = settings.interleave == 0 && image->channels > 1;
  // The depth asked for sets the sample width, not the type of the image.
  const int bytes = settings.depth > 8 ? 2 : 1;
  std::vector<uint8_t> samples(size_t(bytes) * image->width * image->height * image->channels);
  for (int y = 0; y < image->height; ++y) {
    // `i` counts samples along the row, so with 3 channels i = 7 is channel 1 of pixel 2.
    for (int i = 0; i < image->width * image->channels; ++i) {
      const size_t at =
          bytes * position_in_buffer(frame, planar, i / image->channels, y, i % image->channels);
      const int32_t value = sample_at(image, i, y);
      samples[at] = uint8_t(value);
      // Low byte first, which is how CharLS sees a 16-bit sample on a little-endian machine.
      if (bytes == 2) samples[at + 1] = uint8_t(value >> 8);
    }
  }
  // Owned from here on, so a throw from any later step still destroys the encoder.
  const encoder_ptr encoder(charls_jpegls_encoder_create(), charls_jpegls_encoder_destroy);
  // The frame must be known before the size estimate below can be made.
  require(charls_jpegls_encoder_set_frame_info(encoder.get(), &frame));
  require(charls_jpegls_encoder_set_near_lossless(encoder.get(), settings.near));
  require(
      charls_jpegls_encoder_set_interleave_mode(encoder.get(), charls_interleave_mode(settings.interleave)));
  const charls_jpegls_pc_parameters presets{settings.maxval, settings.t1, settings.t2, settings.t3,
                                            settings.reset};
  require(charls_jpegls_encoder_set_preset_coding_parameters(encoder.get(), &presets));
  // Holds the estimated size first and the bytes written later.
  size_t size = 0;
  require(charls_jpegls_encoder_get_estimated_destination_size(encoder.get(), &size));
  byte_string file(size);
  // CharLS writes straight into `file`, which must not be resized until the encoding is done.
  require(charls_jpegls_encoder_set_destination_buffer(encoder.get(), file.data(), file.size()));
  // The last argument is the stride; 0 means that rows follow each other without gaps.
  require(charls_jpegls_encoder_encode_from_buffer(encoder.get(), samples.data(), samples.size(), 0));
  require(charls_jpegls_encoder_get_bytes_written(encoder.get(), &size));
  file.resize(size);
  return file;
}

pxcr_image_ptr charls_decode(const byte_string& file) {
  const decoder_ptr decoder(charls_jpegls_decoder_create(), charls_jpegls_decoder_destroy);
  charls_frame_info frame{};
  charls_interleave_mode interleave{};
  size_t size = 0;
  const auto succeeded = [](charls_jpegls_errc result) { return result == charls_jpegls_errc{}; };
  // The order matters: the header needs the source, and the three queries need the header. The
  // first failure stops the chain.
  if (!succeeded(charls_jpegls_decoder_set_source_buffer(decoder.get(), file.data(), file.size())) ||
      !succeeded(charls_jpegls_decoder_read_header(decoder.get())) ||
      !succeeded(charls_jpegls_decoder_get_frame_info(decoder.get(), &frame)) ||
      !succeeded(charls_jpegls_decoder_get_interleave_mode(decoder.get(), &interleave)) ||
      !succeeded(charls_jpegls_decoder_get_destination_size(decoder.get(), 0, &size)))
    return nullptr;
  std::vector<uint8_t> samples(size);
  if (!succeeded(charls_jpegls_decoder_decode_to_buffer(decoder.get(), samples.data(), size, 0)))
    return nullptr;
  // Mirrors the choice in `charls_encode`, but from what the stream says.
  const bool planar = int(interleave) == 0 && frame.component_count > 1;
  const int bytes = frame.bits_per_sample > 8 ? 2 : 1;
  return make_picture(bytes == 2 ? PXCR_TYPE_U16 : PXCR_TYPE_U8, frame.component_count, int(frame.width),
                      int(frame.height), [&](int x, int y, int channel) {
                        const size_t at = bytes * position_in_buffer(frame, planar, x, y, channel);
                        // Joins the bytes low first: 0x34, 0x12 gives 0x1234.
                        return bytes == 2 ? samples[at] | samples[at + 1] << 8 : samples[at];
                      });
}
