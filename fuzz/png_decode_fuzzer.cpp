// Decodes each input as it is, and again with its checksums put right, which no mutation would achieve.

#include "png/codec_state.h"
#include "png/passes.h"
#include "support/heap_watch.h"
#include "support/png_files.h"

namespace {

constexpr int64_t HEAP_BUDGET = 16 << 20;
constexpr int64_t MOST_ROW_BYTES = 8 << 10;

// The signature is repaired too, which leaves its bytes free to choose among these.
enum option_byte { OPTION_KEEP_PACKED, OPTION_FIT_ROWS };

bool has_option(const byte_string& input, option_byte option) {
  return input.size() > option && input[option] != PNG_SIGNATURE[option];
}

// Repeats or cuts what the image data inflates to until it fills the image, and gives each row a filter that
// exists, so that a mutated header still comes with rows to decode.
byte_string fitted_rows(const png_header& header, const byte_string& compressed) {
  byte_string source = inflated(compressed, MOST_ROW_BYTES);
  source.push_back(0);
  byte_string rows;
  png_for_each_pass(header, [&](const png_pass&, int32_t width, int32_t height) {
    const int64_t row_size = 1 + png_row_bytes(header, width);
    if (row_size > MOST_ROW_BYTES / height) return false;
    for (int64_t i = 0; i < row_size * height; ++i) {
      const uint8_t byte = source[rows.size() % source.size()];
      rows.push_back(i % row_size == 0 ? byte % 5 : byte);
    }
    return true;
  });
  return deflated(rows);
}

byte_string repaired(const byte_string& input) {
  std::vector<named_chunk> chunks = chunks_of_file(input);
  if (has_option(input, OPTION_FIT_ROWS) && !chunks.empty()) {
    memory_stream start{file_of_chunks({chunks[0]})};
    const png_stream_ptr stream = png_stream_over(start);
    const bool opened = png_dec_open(stream.get()) == PNG_OK;
    for (named_chunk& chunk : chunks) {
      if (opened && chunk.type == "IDAT") {
        chunk.data = fitted_rows(png_decoder_of(stream.get())->header, chunk.data);
      }
    }
  }
  return file_of_chunks(chunks);
}

void decode(memory_stream file, bool unroll) {
  const png_stream_ptr stream = png_stream_over(file);
  png_dec_set_unroll(stream.get(), unroll);
  const pxcr_image_ptr image(png_dec_decode(nullptr, stream.get()));
  while (const png_chunk_record* record = png_dec_find_chunk(stream.get(), PNG_KIND_ANY)) {
    if (!image || record->data[record->size] != 0) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const byte_string input(data, data + size);
  const byte_string sound = repaired(input);
  const bool unroll = !has_option(input, OPTION_KEEP_PACKED);
  const auto job = [&] {
    decode({.bytes = input, .piece_limit = 7}, unroll);
    decode({sound}, unroll);
  };
  if (watch_heap(job, -1, HEAP_BUDGET).leaked_blocks != 0) std::abort();
  return 0;
}
