// Most of a decode is spent in inflate, which copies the end of its output to its window after every call and
// leaves its fast loop near the end of either buffer. So it gets many rows at a time.

#include "png/decode/rows.h"

#include <algorithm>

#include "png/filters.h"
#include "png/passes.h"
#include "png/pixels.h"

namespace {

constexpr int32_t ZBUF_SIZE = 32 << 10;
constexpr int32_t BATCH_SIZE = 256 << 10;  // large beside zlib's window, small beside the cache

struct row_reader {
  png_dec_run& run;
  png_row_pair rows{};
  heap_array<uint8_t> zbuf{};      // compressed input
  heap_array<uint8_t> batch{};     // filtered rows, at least one, and a margin
  heap_array<uint8_t> unpacked{};  // a row of unrolled samples; null unless there is unrolling to do
  bool stream_ended = false;
};

bool png_dec_prepare_rows(row_reader& reader) {
  const png_dec_state& state = reader.run.state;
  const png_header& header = state.header;
  const int64_t row_bytes = png_row_bytes(header, header.width);
  const int64_t batch_rows = std::clamp<int64_t>(BATCH_SIZE / (1 + row_bytes), 1, header.height);
  reader.rows = png_row_pair_new(header);
  reader.zbuf = heap_array_new<uint8_t>(ZBUF_SIZE);
  reader.batch = heap_array_new<uint8_t>(batch_rows * (1 + row_bytes) + PNG_ROW_MARGIN);
  if (png_dec_unrolls(header, state.unroll_off)) {
    reader.unpacked = heap_array_new<uint8_t>(row_bytes, 8 / header.bit_depth);
    if (!reader.unpacked) return false;
  }
  inflateReset(&reader.run.zstream.z);
  reader.run.zstream.set_input({});
  return reader.rows.storage && reader.zbuf && reader.batch;
}

// Hands inflate the next piece of image data, passing over empty chunks.
bool refill(row_reader& reader) {
  png_dec_input& in = reader.run.in;
  while (in.left == 0) {
    if (!png_dec_finish_chunk(in) || !png_dec_start_chunk(in) || in.chunk_type != PNG_TYPE_IDAT) return false;
  }
  const std::span<uint8_t> piece = std::span(reader.zbuf).first(std::min(in.left, ZBUF_SIZE));
  reader.run.zstream.set_input(piece);
  return png_dec_read(in, piece);
}

// Inflates until the buffer is full or the zlib stream ends. Returns the bytes made, or -1.
int64_t inflate_into(row_reader& reader, std::span<uint8_t> buffer) {
  png_inflater& zstream = reader.run.zstream;
  zstream.set_output(buffer);
  while (zstream.z.avail_out > 0 && !reader.stream_ended) {
    if (zstream.z.avail_in == 0 && !refill(reader)) return -1;
    const int result = inflate(&zstream.z, Z_NO_FLUSH);
    if (result != Z_OK && result != Z_STREAM_END) return -1;
    reader.stream_ended = result == Z_STREAM_END;
  }
  return std::ssize(buffer) - zstream.z.avail_out;
}

void store_row(const row_reader& reader, const png_pass& pass, int32_t width, int32_t y) {
  const png_header& header = reader.run.state.header;
  const pxcr_image* image = reader.run.state.image;
  const uint8_t* pixels = reader.rows.row;
  png_pixel_layout layout{header.bit_depth, png_channels(header.color_type)};
  if (reader.unpacked) {
    png_unpack_samples(reader.unpacked.data(), pixels, reader.rows.row_bytes, header.bit_depth,
                       header.color_type == PNG_COLOR_GREY);
    pixels = reader.unpacked.data();
    layout.sample_bits = 8;
  }
  png_move_pixels(pxcr_image_row(image, y), png_columns_in(image, pass), pixels, {}, width, layout);
}

bool read_pass(row_reader& reader, const png_pass& pass, int32_t width, int32_t height) {
  png_start_pass(reader.rows, png_row_bytes(reader.run.state.header, width));
  const int32_t filtered_size = 1 + reader.rows.row_bytes;
  const int32_t batch_rows = (reader.batch.size() - PNG_ROW_MARGIN) / filtered_size;
  for (int32_t row = 0; row < height;) {
    const int32_t size = std::min(batch_rows, height - row) * filtered_size;
    if (inflate_into(reader, std::span(reader.batch).first(size)) != size) return false;
    for (int32_t offset = 0; offset < size; offset += filtered_size, ++row) {
      if (!png_dec_unfilter_row(reader.rows, &reader.batch[offset])) return false;
      store_row(reader, pass, width, pass.rows.at(row));
      png_next_row(reader.rows);
    }
  }
  return true;
}

bool finish_image_data(row_reader& reader) {
  uint8_t surplus[1];
  png_dec_run& run = reader.run;
  return inflate_into(reader, surplus) == 0 && run.zstream.z.avail_in == 0 && run.in.left == 0 &&
         png_dec_finish_chunk(run.in);
}

}  // namespace

bool png_dec_read_rows(png_dec_run& run) {
  row_reader reader{run};
  const auto read = [&](const png_pass& pass, int32_t width, int32_t height) {
    return read_pass(reader, pass, width, height);
  };
  return png_dec_prepare_rows(reader) && png_for_each_pass(run.state.header, read) &&
         finish_image_data(reader);
}
