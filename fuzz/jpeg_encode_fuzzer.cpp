// Input: the fields of `request`, then samples, which repeat to fill the picture.

#include <cstdlib>
#include <cstring>

#include "support/jpeg_decoding.h"
#include "support/jpeg_encoding.h"
#include "support/pictures.h"

namespace {

// Each field is one byte wide, so the struct has no padding and whatever bytes are copied over it
// make a valid value.
struct request {
  uint8_t mode, rate, predictor, optimise;
  int8_t quality, depth;
  uint8_t type, channels, format, width, height, flipped;
};

void require(bool holds) {
  if (!holds) std::abort();
}

// `size` must not be zero, since it is the divisor that wraps the sample index.
pxcr_image_ptr picture_of(const request& asked, const uint8_t* samples, size_t size) {
  constexpr pxcr_type types[] = {PXCR_TYPE_U8, PXCR_TYPE_S16, PXCR_TYPE_U16, PXCR_TYPE_S32};
  // A few rows may be long enough to span several tiles.
  const int height = 1 + asked.height % 40;
  // With one or two rows the width goes up to 1 + 5 * 255 = 1276, otherwise only up to 48.
  const int width = 1 + (height < 3 ? 5 * asked.width : asked.width % 48);
  pxcr_image_ptr image(pxcr_image_create(types[asked.type % 4], 1 + asked.channels % 4, width, height));
  // Runs over the whole stride, so padding at the end of a row is filled as well.
  for (int i = 0; i < height * image->stride; ++i) pxcr_image_row(image.get(), 0)[i] = samples[i % size];
  image->format = static_cast<pxcr_format>(asked.format % 16);
  return image;
}

// The encoder must refuse exactly these cases: check() compares in both directions, so a change in
// what the encoder accepts has to be repeated here.
bool must_be_refused(const pxcr_image* image, const jpeg_settings& settings) {
  const bool four_wide = image->channels == 4 && image->type != PXCR_TYPE_U8;
  return image->channels == 2 || image->type == PXCR_TYPE_S32 || settings.depth < 0 ||
         (four_wide && settings.mode == JPEG_MODE_DCT);
}

// The channel that a lossless frame stores as its component c.
int channel_of(const pxcr_image* image, const jpeg_settings& settings, int c) {
  if (image->channels != 4 || (settings.mode == JPEG_MODE_LS && image->type != PXCR_TYPE_U8)) return c;
  // Component 0 comes from channel 1 and component 3 from channel 0, so alpha goes last.
  if (image->format == PXCR_FORMAT_ARGB) return (c + 1) % 4;
  return image->format == PXCR_FORMAT_ABGR ? 3 - c : c;
}

void require_same_bits(const pxcr_image* decoded, const pxcr_image* image, const jpeg_settings& settings,
                       int depth) {
  // Only the source is cut to `depth` bits. At depth 12 a sample 0x1ABC must come back as 0x0ABC,
  // and a stray higher bit in the decoded one fails. The 0xFFFF merely drops the sign extension.
  const int mask = (1 << depth) - 1;
  for (int y = 0; y < image->height; ++y) {
    for (int i = 0; i < image->width * image->channels; ++i) {
      const int c = i % image->channels;
      require((sample_at(decoded, i, y) & 0xFFFF) ==
              (sample_at(image, i - c + channel_of(image, settings, c), y) & mask));
    }
  }
}

// Lossless modes are compared with the source itself. DCT loses detail, so there a second file,
// differing only in `optimise`, has to decode to the same samples.
void check(const pxcr_image* image, jpeg_settings settings) {
  const byte_string file = encode_jpeg(image, settings);
  require(file.empty() == must_be_refused(image, settings));
  if (file.empty()) return;

  jpeg_decoding decoding(file);
  const int depth = jpeg_decode_get_depth(decoding.decoder.get());
  // The decoder takes four lossless components only up to 8 bits.
  if (settings.mode == JPEG_MODE_LOSSLESS && image->channels == 4 && depth > 8) return;
  const pxcr_image_ptr decoded = decoding.decode(PXCR_FORMAT_AS_STORED);
  require(decoded && decoded->channels == image->channels && pxcr_image_same_size(decoded.get(), image));
  require(jpeg_decode_get_length(decoding.decoder.get()) == std::ssize(file));
  if (settings.mode != JPEG_MODE_DCT) return require_same_bits(decoded.get(), image, settings, depth);

  // A symbol without a code would show as a difference between the two kinds of table.
  settings.optimise = !settings.optimise;
  const pxcr_image_ptr twin = decode_jpeg(encode_jpeg(image, settings), PXCR_FORMAT_AS_STORED);
  require(twin != nullptr);
  require_same_bits(decoded.get(), twin.get(), settings, 16);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  request asked;
  // At least one byte must be left for the samples.
  if (size <= sizeof(asked)) return 0;
  std::memcpy(&asked, data, sizeof(asked));
  const pxcr_image_ptr image = picture_of(asked, data + sizeof(asked), size - sizeof(asked));
  pxcr_image view;
  pxcr_image_set_sub(&view, image.get(), 0, 0, image->width,
                     asked.flipped % 2 ? -image->height : image->height);
  // channel_of() reads the format from the view.
  view.format = image->format;
  // The remainder of a signed value keeps its sign, so depth runs from -19 to 19 and its negative
  // half reaches the refusal.
  check(&view, {.mode = asked.mode % 3,
                .rate = asked.rate % 5,
                .quality = asked.quality,
                .depth = asked.depth % 20,
                .predictor = asked.predictor % 9,
                .optimise = asked.optimise % 2 == 1});
  return 0;
}
