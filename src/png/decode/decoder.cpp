// The decoder as its callers see it: opening, the output image, the decode and the stored chunks.

#include "png/codec_state.h"
#include "png/decode/chunks.h"
#include "png/decode/rows.h"
#include "png/png.h"

namespace {

// Ends a decoder that has failed.
pxcr_image* abandon(png_stream* stream) {
  png_codec_state_free(stream->state);
  return nullptr;
}

// Samples of 2 and 4 bits count as U8 whether they are unrolled or stay packed.
pxcr_type output_type(const png_header& header) {
  if (header.bit_depth == 1) return PXCR_TYPE_BIT;
  return header.bit_depth == 16 ? PXCR_TYPE_U16 : PXCR_TYPE_U8;
}

// Unrolling gives each pixel a byte of its own: a row of 10 pixels at 4 bits takes 10 bytes
// unrolled and 5 packed.
int64_t output_stride(const png_header& header, bool unroll_off) {
  return png_dec_unrolls(header, unroll_off) ? header.width : png_row_bytes(header, header.width);
}

// The last row of an image need not reach as far as its stride, so its own pixels must cover the output too.
bool image_fits(const pxcr_image* image, const png_header& header, int64_t stride) {
  // The image may be larger than the file's, but its type must match exactly. Its channel count
  // matters only through the size of a packed row.
  return image->type == output_type(header) && image->width >= header.width &&
         image->height >= header.height && image->stride >= stride &&
         pxcr_packed_row_size(image->type, image->channels, image->width) >= stride;
}

// Cleared, since a caller may look at it before the decode or after one that failed.
pxcr_image* create_image(const png_header& header, int64_t stride) {
  pxcr_image* image = pxcr_image_create_zeroed(output_type(header), png_channels(header.color_type),
                                               header.width, header.height);
  if (image) image->stride = stride;  // less than the type implies when samples stay packed
  return image;
}

// Gives the shape of the output with a null pixel pointer, so no rows are allocated.
pxcr_image* create_description(const png_header& header, int64_t stride) {
  return pxcr_image_wrap(output_type(header), png_channels(header.color_type), header.width, header.height,
                         pxcr_checked_size(stride), nullptr);
}

// Needs a decoder attached to the stream. A caller's image is checked and a null one is replaced
// by what `create` makes; failure either way ends the decoder, not just this call.
pxcr_image* bind(png_stream* stream, pxcr_image* image, bool unroll_off, decltype(create_image) create) {
  png_dec_state& state = *png_decoder_of(stream);
  const int64_t stride = output_stride(state.header, unroll_off);
  if (image && !image_fits(image, state.header, stride)) return abandon(stream);
  state.image = image ? image : create(state.header, stride);
  return state.image ? state.image : abandon(stream);
}

void png_dec_set_format(pxcr_image* image, png_color_type color_type) {
  switch (color_type) {
    case PNG_COLOR_GREY: image->format = PXCR_FORMAT_GREY; break;
    case PNG_COLOR_RGB: image->format = PXCR_FORMAT_RGB; break;
    case PNG_COLOR_PALETTE: image->format = PXCR_FORMAT_PALETTE; break;
    case PNG_COLOR_GREY_ALPHA: image->format = PXCR_FORMAT_GREY_ALPHA; break;
    case PNG_COLOR_RGBA: image->format = PXCR_FORMAT_RGBA; break;
  }
}

bool read_file_body(const png_stream* stream, png_dec_state& state) {
  png_dec_run run{state, {stream}};
  // The order is that of the file, with IHDR already consumed by png_dec_open(). inflateInit()
  // comes first because compressed chunks may precede the image data.
  return inflateInit(&run.zstream.z) == Z_OK && png_dec_read_chunks_before_data(run) &&
         png_dec_read_rows(run) && png_dec_read_chunks_after_data(run);
}

}  // namespace

png_status png_dec_open(png_stream* stream) {
  if (!stream || !stream->read) return PNG_FAILED;
  // An open stream is not read again; this succeeds for a decoder and fails for an encoder.
  if (stream->state) return png_status_of(png_decoder_of(stream));

  png_dec_input in{stream};
  png_header header;
  heap_object<png_codec_state> state = heap_object_new<png_codec_state>();
  if (!state || !png_dec_read_signature(in) || !png_dec_read_header(in, header)) return PNG_FAILED;
  state->codec.emplace<PNG_CODEC_DECODER>().header = header;
  // Attached only after the header has passed, so a failure above leaves the stream without a
  // state, though the bytes read are gone.
  png_stream_attach(stream, state.release());
  return PNG_OK;
}

png_status png_dec_set_unroll(png_stream* stream, int32_t on) {
  if (png_dec_open(stream) != PNG_OK) return PNG_FAILED;
  // Takes effect at the next png_dec_bind_image(); an image bound before keeps its stride.
  png_decoder_of(stream)->unroll_off = on == 0;
  return PNG_OK;
}

// Does not open the stream, so the answer is -1 until something else has.
int32_t png_dec_get_bit_depth(const png_stream* stream) {
  const png_dec_state* state = png_decoder_of(stream);
  return state ? state->header.bit_depth : -1;
}

int32_t png_dec_get_color_type(const png_stream* stream) {
  const png_dec_state* state = png_decoder_of(stream);
  return state ? state->header.color_type : -1;
}

pxcr_image* png_dec_bind_image(png_stream* stream, pxcr_image* image) {
  const png_dec_state* state = png_decoder_of(stream);
  return state ? bind(stream, image, state->unroll_off, create_image) : nullptr;
}

// Checks the image bound last again, or creates one if there is none. If the unroll setting has
// changed since, that image may no longer fit, and the decoder is then ended.
pxcr_image* png_dec_get_image(png_stream* stream) {
  const png_dec_state* state = png_decoder_of(stream);
  return state ? png_dec_bind_image(stream, state->image) : nullptr;
}

pxcr_image* png_dec_get_image_header(pxcr_image* image, png_stream* stream) {
  // The stride is worked out with unrolling on, whatever png_dec_set_unroll() chose.
  return png_dec_open(stream) == PNG_OK ? bind(stream, image, /*unroll_off=*/false, create_description)
                                        : nullptr;
}

pxcr_image* png_dec_decode(pxcr_image* image, png_stream* stream) {
  // A null `image` gets a new one here, even if another was bound earlier.
  if (png_dec_open(stream) != PNG_OK || !png_dec_bind_image(stream, image)) return nullptr;
  png_dec_state& state = *png_decoder_of(stream);
  // The stream cannot be read twice, so a second decode fails, as does one into an image without
  // pixels.
  if (state.decoded || !state.image->data || !read_file_body(stream, state)) {
    // Only an image made by this call is deleted; a caller's stays with the caller. This must come
    // before abandon(), which frees the state that holds the pointer.
    if (!image) pxcr_image_delete(state.image);
    return abandon(stream);
  }
  state.decoded = true;
  png_dec_set_format(state.image, state.header.color_type);
  return state.image;
}

pxcr_image* png_dec_decode_file(std::FILE* file) {
  // The handle lasts only for this call, while the image outlives it because the decoder state
  // does not own it. A null handle is turned down by png_dec_open().
  const png_stream_ptr stream(png_stream_open_file(file));
  return png_dec_decode(nullptr, stream.get());
}

const png_chunk_record* png_dec_find_chunk(png_stream* stream, png_chunk_kind kind) {
  png_dec_state* state = png_decoder_of(stream);
  if (!state) return nullptr;
  const png_chunk_record* record =
      png_chunk_find(state->cursor ? state->cursor->next : state->chunks.head, kind);
  // A miss leaves the cursor in place. With tEXt, gAMA, tEXt stored, two searches for text find
  // the first and third records; one for gamma then finds nothing until png_dec_rewind_chunks().
  if (record) state->cursor = record;
  return record;
}

png_status png_dec_rewind_chunks(png_stream* stream) {
  png_dec_state* state = png_decoder_of(stream);
  // A null cursor makes the next search start at the head of the list.
  if (state) state->cursor = nullptr;
  return png_status_of(state);
}
