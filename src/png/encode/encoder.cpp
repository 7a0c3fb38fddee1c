// The encoder's settings, and the encode itself.

#include "png/codec_state.h"
#include "png/encode/chunks.h"
#include "png/encode/rows.h"
#include "png/png.h"

namespace {

// One of the encoder's integer settings.
using png_enc_setting = int32_t png_enc_state::*;

// The pointer to member picks the field, so all the setters share one check. A refused value
// leaves the old setting in place.
png_status set(png_codec_state* state, png_enc_setting setting, int32_t value, bool acceptable = true) {
  png_enc_state* encoder = png_encoder_of(state);
  if (!encoder || !acceptable) return PNG_FAILED;
  encoder->*setting = value;
  return PNG_OK;
}

// The channel bounds also protect header_for, which indexes its table by channels - 1.
bool is_encodable(const pxcr_image* image) {
  if (!image || !image->data || image->channels < 1 || image->channels > PXCR_MAX_CHANNELS) return false;
  return image->type == PXCR_TYPE_BIT || image->type == PXCR_TYPE_U8 || image->type == PXCR_TYPE_U16;
}

bool png_enc_has_palette(const png_enc_state& state) {
  return png_chunk_find(state.chunks.head, PNG_KIND_PLTE);
}

png_header header_for(const png_enc_state& state, const pxcr_image* image, png_interlace interlace) {
  static constexpr png_color_type by_channels[] = {PNG_COLOR_GREY, PNG_COLOR_GREY_ALPHA, PNG_COLOR_RGB,
                                                   PNG_COLOR_RGBA};
  // A depth of 0 stands for the depth of the image's type.
  const int32_t depth = state.bit_depth != 0 ? state.bit_depth : pxcr_type_bits(image->type);
  // One channel is read as palette indices once a PLTE is queued, except at 16 bits, a depth that
  // PNG palette images cannot have. Such an image becomes grey, and png_enc_chunks_fit then
  // refuses its PLTE.
  const bool indexed = image->channels == 1 && depth != 16 && png_enc_has_palette(state);
  return {.width = image->width,
          .height = image->height,
          .bit_depth = depth,
          .color_type = indexed ? PNG_COLOR_PALETTE : by_channels[image->channels - 1],
          .interlaced = interlace == PNG_ADAM7};
}

// Samples are never rescaled: they have the depth of the image's type, or lie packed in its bytes.
bool rows_allow_depth(const pxcr_image* image, const png_header& header) {
  // A U8 image may carry packed samples, such as two 4-bit ones in a byte, but cannot be written
  // at 16 bits.
  const bool type_allows =
      image->type == PXCR_TYPE_U8 ? header.bit_depth <= 8 : header.bit_depth == pxcr_type_bits(image->type);
  return type_allows && pxcr_stride_holds(image->stride, png_row_bytes(header, header.width));
}

// zlib reads a window size beyond this range as a wish for a raw or a gzip stream, which PNG does not allow.
bool start_deflate(png_deflater& zstream, const png_enc_state& state) {
  return state.window_bits >= 8 && state.window_bits <= MAX_WBITS &&
         deflateInit2(&zstream.z, state.level, Z_DEFLATED, state.window_bits, state.memory_level,
                      state.strategy) == Z_OK;
}

// The steps follow the order of a PNG file, and the first failure ends them. A failed write may
// surface only at the last flush, which also sends what is still buffered.
bool png_enc_write_png(png_enc_run& run) {
  png_enc_write_signature(run.out);
  return png_enc_write_chunks_before_data(run) && png_enc_write_rows(run) &&
         png_enc_write_chunks_after_data(run) && png_enc_flush(run.out);
}

}  // namespace

// Makes an encoder only when no state is given; a stream, if any, is attached in both cases. Null
// means that memory ran out.
png_codec_state* png_enc_create(png_codec_state* state, png_stream* stream) {
  if (!state) {
    state = heap_object_new<png_codec_state>().release();
    if (!state) return nullptr;
    state->codec.emplace<PNG_CODEC_ENCODER>();
  }
  if (stream) png_stream_attach(stream, state);
  return state;
}

// Not checked here: deflateInit2 refuses a bad level, and the encode fails then. The memory level
// is treated alike, and start_deflate checks the window bits.
png_status png_enc_set_compression_level(png_codec_state* state, int32_t level) {
  return set(state, &png_enc_state::level, level);
}

png_status png_enc_set_window_bits(png_codec_state* state, int32_t bits) {
  return set(state, &png_enc_state::window_bits, bits);
}

png_status png_enc_set_memory_level(png_codec_state* state, int32_t level) {
  return set(state, &png_enc_state::memory_level, level);
}

png_status png_enc_set_strategy(png_codec_state* state, int32_t strategy) {
  return set(state, &png_enc_state::strategy, strategy,
             strategy >= Z_DEFAULT_STRATEGY && strategy <= Z_HUFFMAN_ONLY);
}

png_status png_enc_set_idat_size(png_codec_state* state, int32_t size) {
  // Every IDAT chunk but the last is filled to this size, so it must be at least 1 for deflate to
  // advance.
  return set(state, &png_enc_state::idat_size, size, size >= 1);
}

png_status png_enc_set_bit_depth(png_codec_state* state, int32_t depth) {
  return set(state, &png_enc_state::bit_depth, depth, depth == 0 || png_is_bit_depth(depth));
}

int32_t png_enc_get_bit_depth(const png_codec_state* state) {
  const png_enc_state* encoder = png_encoder_of(state);
  return encoder ? encoder->bit_depth : -1;
}

png_status png_enc_encode(png_codec_state* state, const pxcr_image* image, png_interlace interlace) {
  const png_enc_state* encoder = png_encoder_of(state);
  // This and the checks below come before any output, so a refused call writes nothing.
  if (!encoder || !state->stream || !state->stream->write || !is_encodable(image)) return PNG_FAILED;
  const png_header header = header_for(*encoder, image, interlace);
  if (!png_header_is_valid(header) || !rows_allow_depth(image, header)) return PNG_FAILED;
  if (!png_enc_chunks_fit(encoder->chunks, header)) return PNG_FAILED;

  png_enc_run run{*encoder, image, header, png_enc_output_new(state->stream, encoder->idat_size)};
  // From here on a failure can leave part of a file in the stream, since the buffer is sent
  // whenever it fills.
  return png_status_of(run.out.out_buf && start_deflate(run.zstream, *encoder) && png_enc_write_png(run));
}

png_status png_enc_encode_file(std::FILE* file, const pxcr_image* image, png_interlace interlace) {
  // The encoder is made on the spot, so it has default settings and no queued chunks.
  const png_stream_ptr stream(png_stream_open_file(file));
  return stream ? png_enc_encode(png_enc_create(nullptr, stream.get()), image, interlace) : PNG_FAILED;
}
