// Encodes an arbitrary picture with arbitrary settings and chunks. The encoder must refuse before it writes,
// or write a file that decodes to the same samples.

#include <fuzzer/FuzzedDataProvider.h>

#include "support/png_files.h"

namespace {

// Aborts whether or not NDEBUG is defined, unlike assert, and libFuzzer reports the abort as a
// crash.
void require(bool condition) {
  if (!condition) std::abort();
}

// Each of the chunks that a file may hold once is set at most once: that much is the caller's duty.
void set_chunks(png_codec_state* state, FuzzedDataProvider& input) {
  // Any 32-bit value, negative ones included.
  const auto number = [&] { return input.ConsumeIntegral<int32_t>(); };
  const std::string text = input.ConsumeRandomLengthString(300);
  // As a string the text ends at its first NUL, while `bytes` and `size` cover all of it. It is
  // gone before the encoder runs, so the setters cannot just keep these pointers.
  const char* string = text.c_str();
  const auto* bytes = reinterpret_cast<const uint8_t*>(string);
  const auto size = static_cast<int32_t>(text.size());

  // Three bytes make an entry and a remainder is dropped: 7 bytes give 2 entries.
  if (input.ConsumeBool()) png_enc_set_palette(state, bytes, size / 3);
  if (input.ConsumeBool()) png_enc_set_background(state, number(), number(), number());
  if (input.ConsumeBool()) png_enc_set_significant_bits(state, number(), 1, 2, 3);
  if (input.ConsumeBool()) png_enc_set_embedded_icc_profile(state, string, bytes, size);
  if (input.ConsumeBool()) png_enc_set_compressed_textual_data(state, string, string);
  if (input.ConsumeBool()) png_enc_set_unicode_textual_data(state, string, number(), "", string, string);
  if (input.ConsumeBool()) {
    png_enc_set_suggested_palette(state, string, input.ConsumeIntegral<int8_t>(), bytes, size);
  }
  if (input.ConsumeBool()) png_enc_set_user_data(state, png_type_named("fuZz"), bytes, size, number() % 3);
  if (input.ConsumeBool()) {
    // One or the other, never both, as they set the same chunk.
    input.ConsumeBool() ? png_enc_set_transparency_plt(state, bytes, size)
                        : png_enc_set_transparency(state, number(), number(), number());
  }
}

void set_settings(png_codec_state* state, FuzzedDataProvider& input) {
  // One range serves all six setters, negative values included. A setter that is not called leaves
  // what png_enc_create() chose.
  for (const auto set : {png_enc_set_bit_depth, png_enc_set_compression_level, png_enc_set_strategy,
                         png_enc_set_window_bits, png_enc_set_memory_level, png_enc_set_idat_size}) {
    if (input.ConsumeBool()) set(state, input.ConsumeIntegralInRange(-16, 32));
  }
}

}  // namespace

// Every draw takes from the same input, so adding or moving one changes what the existing corpus
// files mean. Once the input runs out, ConsumeBool() gives false and the ranges give their
// minimum.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  const auto type = input.PickValueInArray({PXCR_TYPE_BIT, PXCR_TYPE_U8, PXCR_TYPE_U16, PXCR_TYPE_S16});
  const int channels = input.ConsumeIntegralInRange(1, 4);
  // In a 1-bit image with one channel this is the bit of the first byte at which the view starts.
  const int skipped = input.ConsumeIntegralInRange(0, 7);
  const int width = input.ConsumeIntegralInRange(1, 70);
  const int height = input.ConsumeIntegralInRange(1, 20);
  const png_interlace interlace = input.ConsumeBool() ? PNG_ADAM7 : PNG_NOT_INTERLACED;

  memory_stream file{.piece_limit = input.ConsumeIntegralInRange(1, 1000)};
  const png_stream_ptr stream = png_stream_over(file);
  png_codec_state* state = png_enc_create(nullptr, stream.get());
  set_settings(state, input);
  set_chunks(state, input);

  // A view that ends where its buffer does, and in a 1-bit image starts within a byte.
  const pxcr_image_ptr whole(pxcr_image_create_zeroed(type, channels, skipped + width, height));
  // Copies no more than the input still holds; the rest of the picture stays zero, so a short
  // input gives the same picture on each run.
  input.ConsumeData(whole->data, whole->stride * height);
  const pxcr_image_ptr image(pxcr_image_create_sub(whole.get(), skipped, 0, width, height));
  if (png_enc_encode(state, image.get(), interlace) != PNG_OK) {
    require(file.bytes.empty());
    return 0;
  }

  // Zero means that no depth was set, and then the type's own number of bits counts.
  const int depth = png_enc_get_bit_depth(state) ? png_enc_get_bit_depth(state) : pxcr_type_bits(type);
  const pxcr_image_ptr decoded = decode_png({file.bytes}, /*unroll=*/false);
  require(decoded != nullptr);
  const pxcr_image_ptr expected = unpacked_samples(image.get(), depth);
  // Both pictures are unpacked at the same depth, so packed and whole-byte samples can be
  // compared. The length comes from `expected` alone, which relies on both having the same layout.
  // The unpacked copy of `decoded` is a temporary that lives until the comparison is done.
  require(std::memcmp(unpacked_samples(decoded.get(), depth)->data, expected->data,
                      expected->stride * height) == 0);
  return 0;
}
