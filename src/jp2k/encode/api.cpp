// The encoder handle: it collects options until the first call with images, and then drives the box writer
// and the code-stream encoder until the last tile ends the file.
#include <algorithm>

#include "jp2k/encode/box_writer.h"
#include "jp2k/encode/code_stream.h"
#include "jp2k/encode/options.h"
#include "jp2k/jp2k.h"
#include "jp2k/util.h"

// The phase only moves forward, from COLLECTING through ENCODING to FINISHED. The stream stands
// first because jp2k_encode_init builds the handle from it alone. It also has to outlive
// code_stream, which works on its raw pointer: members are destroyed in reverse order, so the code
// stream goes first.
struct jp2k_encoder {
  enum phase_type { COLLECTING, ENCODING, FINISHED };

  jpc_stream_ptr stream{};
  phase_type phase = COLLECTING;
  bool changed = false;  // parameters have been set since the main header was written
  jp2k_encoder_options options{};
  jp2_box_collection boxes{};
  heap_object<jpc_encoder> code_stream{};  // only while ENCODING
};

namespace {

constexpr int32_t DEFAULT_COMPONENT = -1;

// Packets arrive in small pieces, and each call of the medium may be a call into Java.
constexpr int32_t OUTPUT_BUFFER_SIZE = 16384;

// With a null `out` the copy is made on the heap and belongs to the caller, and the result is null
// when memory runs out.
template <typename Record>
Record* deliver(Record* out, const Record& record) {
  if (!out) return heap_object_new<Record>(record).release();
  *out = record;
  return out;
}

// With a csize of 3 the range is -1 to 2, and with 0 only -1 passes. The clamp bounds the override
// list, which jp2k_encode_comp_params grows up to the index.
bool is_component_or_default(const jp2k_encoder& encoder, int32_t index) {
  return index >= DEFAULT_COMPONENT && index < std::clamp(encoder.options.size.csize, 0, JPC_MAX_COMPONENTS);
}

void jp2k_encode_apply_comp_params(jpc_encoder_config& config, const jp2k_encoder_options& options) {
  for (int32_t index = 0; index < config.picture.components.size(); ++index) {
    if (!jp2k_encode_has_override(options, index)) continue;
    jpc_enc_set_component_override(config, index, jp2k_encode_comp_options(options, index));
  }
}

// The options take up what the picture has made definite.
void adopt_picture(jp2k_encoder_options& options, const jp2k_picture& picture) {
  options.size = picture.size;
  if (!jp2k_encode_check_steps(picture)) return;
  options.default_comp_params.xstep = picture.components[0].x_sampling;
  options.default_comp_params.ystep = picture.components[0].y_sampling;
}

bool jp2k_encode_start(jp2k_encoder& encoder, jp2k_picture picture) {
  adopt_picture(encoder.options, picture);
  // The boxes are made while `picture` still holds its data, as it moves into the config below,
  // and the config needs their size as an input.
  const int64_t box_bytes = jp2_box_collection_assemble(encoder.boxes, picture);
  encoder.code_stream = heap_object_new<jpc_encoder>(encoder.stream.get());
  if (box_bytes < 0 || !encoder.code_stream) return false;

  jpc_encoder_config& config = encoder.code_stream->config;
  config.picture = std::move(picture);
  if (!jpc_enc_config_create(config, encoder.options, box_bytes)) {
    jp2k_report("invalid JP encoder options\n");
    return false;
  }
  jp2k_encode_apply_comp_params(config, encoder.options);
  // The norms are measured with the overrides in place. The header boxes normally end with the
  // head of the box around the code stream, so they have to be out before jpc_enc_start.
  return jpc_enc_measure_norms(config.tiles) && jp2_write_header(encoder.boxes, encoder.stream.get()) == 0 &&
         jpc_enc_start(*encoder.code_stream) == 0;
}

// Once the options have changed, every later tile carries them in its own header.
bool jp2k_encode_reconfigure(jp2k_encoder& encoder) {
  jpc_encoder& code_stream = *encoder.code_stream;
  if (!jpc_encode_tile_params(code_stream.config, encoder.options)) return false;
  jp2k_encode_apply_comp_params(code_stream.config, encoder.options);
  if (!jpc_enc_measure_norms(code_stream.config.tiles)) return false;
  code_stream.headers.cod_in_tile = true;
  // Cleared only on success: after a failure the flag stays set, and the next jp2k_encode tries
  // again before it codes a tile.
  encoder.changed = false;
  return true;
}

// Gives up the coder before the stream it writes to. With the phase at FINISHED,
// start_at_first_call turns down later calls, so nothing reaches the null pointers left here.
void jp2k_encode_close(jp2k_encoder& encoder) {
  encoder.phase = jp2k_encoder::FINISHED;
  encoder.code_stream = nullptr;
  encoder.boxes = {};
  encoder.stream = nullptr;
}

bool jp2k_encode_finish(jp2k_encoder& encoder) {
  // A code stream that cannot be finished gets no trailer. The result is kept in a variable
  // because closing drops what it was made from, and the handle is closed on either outcome.
  const bool finished = jpc_enc_finish(*encoder.code_stream) == 0 &&
                        jp2_write_trailer(encoder.boxes, encoder.stream.get()) == 0;
  jp2k_encode_close(encoder);
  return finished;
}

bool in_grid(const jp2k_picture& picture, int32_t tile) {
  return tile >= 0 && tile < jp2k_tile_count(picture);
}

// Images or a tile number that do not fit leave the encoder as it was. Any later failure ends it.
bool start_at_first_call(jp2k_encoder& encoder, const jp2k_encode_input& input, int32_t tile) {
  if (encoder.phase != jp2k_encoder::COLLECTING) return encoder.phase == jp2k_encoder::ENCODING;
  jp2k_picture picture;
  if (!jp2k_encode_describe(picture, encoder.options, input) || !in_grid(picture, tile)) return false;
  encoder.phase = jp2k_encoder::ENCODING;
  if (jp2k_encode_start(encoder, std::move(picture))) return true;
  jp2k_encode_close(encoder);
  return false;
}

// A last tile that failed without a trace, as one from an unfit image does, leaves the file open for another
// try.
bool jp2k_encode_tile(jp2k_encoder& encoder, const jp2k_encode_input& input, int32_t tile) {
  const bool last = jp2k_encode_last_tile(encoder.code_stream->config.picture, tile);
  const bool coded = jpc_enc_encode_tile(*encoder.code_stream, input, tile) == 0;
  if (!coded && !jpc_stream_failed(encoder.stream.get())) return false;
  // The finish stands before `coded`, so a last tile that broke the stream still closes the
  // encoder, though the result is false.
  return (!last || jp2k_encode_finish(encoder)) && coded;
}

bool encode_all_tiles(jp2k_encoder& encoder, const jp2k_encode_input& input) {
  const int32_t count = jp2k_tile_count(encoder.code_stream->config.picture);
  bool coded = true;
  for (int32_t tile = 0; coded && tile < count; ++tile)
    coded = jpc_enc_encode_tile(*encoder.code_stream, input, tile) == 0;
  // The loop stops at the first tile that fails, yet the finish comes first in this expression, so
  // the encoder is closed in that case too.
  return jp2k_encode_finish(encoder) && coded;
}

}  // namespace

int32_t jp2k_encode_init(jp2k_encoder** encoder, const jp2k_io_callbacks* callbacks) {
  *encoder = nullptr;
  jpc_stream_ptr stream = jpc_stream_cbopen_setbuf("w+b", callbacks);
  if (!stream) return 1;
  jpc_stream_resize_buffer(stream.get(), OUTPUT_BUFFER_SIZE);  // without it the stream is only slower
  *encoder = heap_object_new<jp2k_encoder>(std::move(stream)).release();
  return *encoder ? 0 : 1;
}

void jp2k_encode_free(jp2k_encoder* encoder) {
  if (encoder) heap_deleter{}(encoder);
}

int32_t jp2k_encode_set_mode(jp2k_encoder* encoder, int32_t mode) {
  encoder->options.mode = mode;
  return 0;
}

int32_t jp2k_encode_rate(jp2k_encoder* encoder, double rate, int32_t bytes) {
  encoder->options.rate = static_cast<float>(rate);
  encoder->options.bytes = bytes;
  return 0;
}

int32_t jp2k_encode_size(jp2k_encoder* encoder, const jp2k_size_params* size) {
  if (!size) return 1;
  // Once the encode has begun the size is the picture's, so a later one is ignored and still
  // reported as a success.
  if (encoder->phase == jp2k_encoder::COLLECTING) encoder->options.size = *size;
  return 0;
}

// Takes over the caller's ilrates array. Resetting to the pointer already held would free the
// array that the record still points to.
int32_t jp2k_encode_params(jp2k_encoder* encoder, const jp2k_params* params) {
  if (!params) return 1;
  jp2k_encoder_options& options = encoder->options;
  // A record from jp2k_encode_get_params brings back the array that is already ours.
  if (params->ilrates != options.ilrates.get()) options.ilrates.reset(params->ilrates);
  options.params = *params;
  encoder->changed = encoder->phase == jp2k_encoder::ENCODING;
  return 0;
}

// The copy is shallow: its ilrates pointer still belongs to the encoder, and lasts until
// jp2k_encode_params brings another array.
jp2k_params* jp2k_encode_get_params(jp2k_params* out, const jp2k_encoder* encoder) {
  return deliver(out, encoder->options.params);
}

int32_t jp2k_encode_comp_params(jp2k_encoder* encoder, const jp2k_comp_params* params, int32_t index) {
  if (!params || !is_component_or_default(*encoder, index)) return 1;
  jp2k_encoder_options& options = encoder->options;
  // Fills the gap with empty entries: index 2 on an empty list appends three, of which 0 and 1
  // stay without an override.
  while (options.overrides.size() <= index) {
    if (!options.overrides.append(std::nullopt)) return 1;
  }
  if (index == DEFAULT_COMPONENT) {
    options.default_comp_params = *params;
  } else {
    options.overrides[index] = *params;
  }
  encoder->changed = encoder->phase == jp2k_encoder::ENCODING;
  return 0;
}

jp2k_comp_params* jp2k_encode_get_comp_params(jp2k_comp_params* out, const jp2k_encoder* encoder,
                                              int32_t index) {
  if (!is_component_or_default(*encoder, index)) return nullptr;
  return deliver(out, jp2k_encode_comp_options(encoder->options, index));
}

int32_t jp2k_encode_box(jp2k_encoder* encoder, const jp2k_box* box) {
  // Refused after the encode has started, as the boxes have then been joined into the header and
  // trailer parts.
  return box && encoder->phase == jp2k_encoder::COLLECTING && jp2_box_collection_add(encoder->boxes, *box)
             ? 0
             : 1;
}

int32_t jp2k_encode(jp2k_encoder* encoder, std::span<const pxcr_image* const> images, int32_t tile,
                    const jp2k_image_lender* lender) {
  const jp2k_encode_input input{images, lender, encoder->options.mode};
  if (input.mode & ~(JP2K_MODE_COMPONENT | JP2K_MODE_TILE)) return 1;
  const bool tile_mode = input.mode & JP2K_MODE_TILE;
  if (!tile_mode) tile = 0;
  // start_at_first_call checks the tile only while collecting, so the grid is checked again for
  // later calls. The order matters, since code_stream is null when the start has failed.
  if (!start_at_first_call(*encoder, input, tile) || !in_grid(encoder->code_stream->config.picture, tile))
    return 1;
  if (encoder->changed && !jp2k_encode_reconfigure(*encoder)) return 1;
  return (tile_mode ? jp2k_encode_tile(*encoder, input, tile) : encode_all_tiles(*encoder, input)) ? 0 : 1;
}

int32_t jp2k_encode_file(FILE* file, const pxcr_image* image) {
  const heap_object<jp2k_io_callbacks> callbacks(file ? jp2k_io_callbacks_stdio(file) : nullptr);
  jp2k_encoder* encoder = nullptr;
  if (jp2k_encode_init(&encoder, callbacks.get()) != 0) return 1;
  const int32_t result = jp2k_encode(encoder, {&image, 1}, 0);
  // Freed before `callbacks` goes out of scope, as the encoder's stream was opened on them. The
  // fflush below empties stdio's own buffer, so a write that fails only there still counts.
  jp2k_encode_free(encoder);
  return result == 0 && std::fflush(file) == 0 ? 0 : 1;
}
