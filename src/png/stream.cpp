/*
 * Creates and frees stream handles, supplies the callbacks for a FILE, and keeps the link between
 * a stream and its codec state. The stream owns the state and each points at the other, so a state
 * is unlinked before it is freed or moved to another stream.
 */
#include "png/codec_state.h"
#include "png/png.h"

namespace {

int32_t read_file(void* buffer, int32_t size, int32_t count, void* file) {
  return static_cast<int32_t>(std::fread(buffer, size, count, static_cast<std::FILE*>(file)));
}

int32_t write_file(const void* buffer, int32_t size, int32_t count, void* file) {
  return static_cast<int32_t>(std::fwrite(buffer, size, count, static_cast<std::FILE*>(file)));
}

int32_t file_at_end(void* file) { return std::feof(static_cast<std::FILE*>(file)); }

void detach(png_codec_state* state) {
  if (state->stream) state->stream->state = nullptr;
}

}  // namespace

png_stream* png_stream_create(png_stream_read_fn read, png_stream_write_fn write, png_stream_eof_fn eof,
                              void* io) {
  return heap_object_new<png_stream>(io, nullptr, read, write, eof).release();
}

png_stream* png_stream_open_file(std::FILE* file) {
  return file ? png_stream_create(read_file, write_file, file_at_end, file) : nullptr;
}

int32_t png_stream_at_end(const png_stream* stream) {
  return stream && stream->eof ? stream->eof(stream->io) : 0;
}

void png_stream_attach(png_stream* stream, png_codec_state* state) {
  // Must come first: if the state is already on this stream, this clears stream->state, and the
  // next line does not free the state being attached.
  detach(state);
  png_codec_state_free(stream->state);
  stream->state = state;
  state->stream = stream;
}

void png_codec_state_free(png_codec_state* state) {
  if (!state) return;
  detach(state);
  heap_deleter{}(state);
}

void png_stream_free(png_stream* stream) {
  if (!stream) return;
  // The state goes first, because freeing it still writes to the stream.
  png_codec_state_free(stream->state);
  heap_deleter{}(stream);
}
