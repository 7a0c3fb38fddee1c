// The encoder's public operations: its settings, and the checks and set-up around one encode.

#include "jpeg/encode/encoder.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr int32_t ACCEPTED = 0;
constexpr int32_t REFUSED = 1;

// A frame header states height and width in 16 bits each.
constexpr int32_t MAX_SIDE = 65535;

// Only 1 sets the flag; any other value, 2 included, clears it.
int32_t switch_flag(jpeg_encoder* encoder, jpeg_enc_flag flag, int32_t value) {
  encoder->flags = value == 1 ? encoder->flags | flag : encoder->flags & ~flag;
  return ACCEPTED;
}

// Runs before the encoder is changed. A negative precision is caught here because
// jpeg_encode_set_depth takes any value.
bool can_encode(const jpeg_encoder* encoder, const pxcr_image* image) {
  const bool wide = image->type == PXCR_TYPE_S16 || image->type == PXCR_TYPE_U16;
  if (!image->data || (!wide && image->type != PXCR_TYPE_U8) || encoder->precision < 0) return false;
  if (std::min(image->width, image->height) < 1 || std::max(image->width, image->height) > MAX_SIDE)
    return false;
  if (image->channels == 4) return !(wide && jpeg_enc_is_dct(encoder));
  return image->channels == 1 || image->channels == 3;
}

// DCT frames ignore the depth asked for. In the other modes 0 follows the samples, and the rest is
// clamped: 1 becomes 2, and 20 becomes 16.
int32_t frame_precision(const jpeg_encoder* encoder) {
  const bool wide = encoder->flags & JPEG_ENC_WIDE;
  if (jpeg_enc_is_dct(encoder)) return wide ? 12 : 8;
  if (encoder->precision == 0) return wide ? 16 : 8;
  return std::clamp(encoder->precision, 2, 16);
}

// JPEG_ENC_WIDE has to be set before frame_precision reads it. From here on `precision` is that of
// the frame, no longer the request.
void jpeg_enc_prepare_image(jpeg_encoder* encoder, const pxcr_image* image) {
  encoder->image = image;
  encoder->ncomps = image->channels;
  if (image->type != PXCR_TYPE_U8) encoder->flags |= JPEG_ENC_WIDE;
  // Four components at 2x2 would need 4 + 3 = 7 blocks in an MCU, more than the DCT scan's layout
  // can hold.
  if (image->channels != 3 || !jpeg_enc_is_dct(encoder)) encoder->h_samp = encoder->v_samp = 1;
  encoder->precision = frame_precision(encoder);
}

// The buffer and `out` live on this stack frame, so encoder->out is valid only until the return;
// the reset in jpeg_encode then clears it.
bool encode_image(const jpeg_stream_ops* ops, const pxcr_image* image, jpeg_encoder* encoder) {
  if (!ops->write || !can_encode(encoder, image)) return false;
  jpeg_enc_prepare_image(encoder, image);
  std::array<uint8_t, JPEG_ENC_BUFFER_SIZE> buffer;
  jpeg_enc_output out{.stream = {.end = JPEG_ENC_BUFFER_SIZE, .buf = buffer.data(), .ops = ops}};
  encoder->out = &out;
  return jpeg_enc_write_stream(encoder);
}

}  // namespace

// On success the caller owns the encoder and releases it with jpeg_encode_free; on failure
// *encoder is null.
int32_t jpeg_encode_init(jpeg_encoder** encoder) {
  *encoder = heap_object_new<jpeg_encoder>().release();
  return *encoder ? ACCEPTED : REFUSED;
}

void jpeg_encode_free(jpeg_encoder* encoder) { const heap_object<jpeg_encoder> owned(encoder); }

void jpeg_enc_load_defaults(jpeg_encoder* encoder) { *encoder = {}; }

int32_t jpeg_encode_set_rate(jpeg_encoder* encoder, int32_t rate) {
  if (rate < JPEG_RATE_444 || rate > JPEG_RATE_420 || (encoder->flags & JPEG_ENC_LOSSLESS)) return REFUSED;
  // 4:4:4 gives 1x1 and 4:2:0 gives 2x2; a rate between them gives 2x1.
  encoder->h_samp = rate == JPEG_RATE_444 ? 1 : 2;
  encoder->v_samp = rate == JPEG_RATE_420 ? 2 : 1;
  return ACCEPTED;
}

// Replaces both tables at once. Out-of-range values are clamped, not refused: 0 counts as 1, and
// 150 as 100.
int32_t jpeg_encode_set_quality(jpeg_encoder* encoder, int32_t quality) {
  for (int id = 0; id < JPEG_ENC_TABLE_IDS; ++id) {
    encoder->quant[id] = jpeg_enc_scale_quant_table(id, std::clamp(quality, 1, 100));
  }
  return ACCEPTED;
}

int32_t jpeg_encode_set_mode(jpeg_encoder* encoder, int32_t mode) {
  if (mode < JPEG_MODE_DCT || mode > JPEG_MODE_LS) return REFUSED;
  if (mode == JPEG_MODE_LOSSLESS) encoder->flags |= JPEG_ENC_LOSSLESS;
  if (mode == JPEG_MODE_LS) encoder->flags |= JPEG_ENC_JPEGLS;
  return ACCEPTED;
}

int32_t jpeg_encode_set_depth(jpeg_encoder* encoder, int32_t depth) {
  encoder->precision = depth;
  return ACCEPTED;
}

// Applies to the non-DCT lossless scan from its second row on; the first row is predicted from the
// left.
int32_t jpeg_encode_set_predictor(jpeg_encoder* encoder, int32_t predictor) {
  if (predictor < 1 || predictor > 7) return REFUSED;
  encoder->predictor = predictor;
  return ACCEPTED;
}

int32_t jpeg_encode_set_huffman(jpeg_encoder* encoder, int32_t value) {
  return switch_flag(encoder, JPEG_ENC_OPTIMIZE, value);
}

int32_t jpeg_encode_set_stream(jpeg_encoder* encoder, int32_t value) {
  return switch_flag(encoder, JPEG_ENC_NO_MARKERS, value);
}

int32_t jpeg_encode_set_extend(jpeg_encoder* encoder, int32_t value) {
  return switch_flag(encoder, JPEG_ENC_NO_PAD, value);
}

// Settings last for one encode: they return to the defaults whether it succeeds or fails, but not
// when `ops` or `image` is null. Without an encoder, a temporary one supplies the defaults.
int32_t jpeg_encode(const jpeg_stream_ops* ops, const pxcr_image* image, jpeg_encoder* encoder) {
  if (!ops || !image) return REFUSED;
  jpeg_encoder temporary;
  if (!encoder) encoder = &temporary;
  const bool written = encode_image(ops, image, encoder);
  jpeg_enc_load_defaults(encoder);
  return written ? ACCEPTED : REFUSED;
}

int32_t jpeg_encode_file(FILE* file, const pxcr_image* image) {
  if (!file) return REFUSED;
  const jpeg_stream_ops ops{.handle = file, .write = jpeg_stdio_write};
  // A small stream may still lie in the file's buffer, and only the flush shows whether it can be written.
  return jpeg_encode(&ops, image, nullptr) == ACCEPTED && std::fflush(file) == 0 ? ACCEPTED : REFUSED;
}
