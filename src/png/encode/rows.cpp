/*
 * Turns the image into one zlib stream that is spread over IDAT chunks. Each row of a pass is
 * loaded, filtered into a scratch buffer and deflated straight into the output buffer; whenever
 * that room is full, the chunk is closed and a new one opened. The stream runs on across rows,
 * passes and chunks, and is ended once, after the last pass.
 */
#include "png/encode/rows.h"

#include "png/filters.h"
#include "png/passes.h"
#include "png/pixels.h"

namespace {

struct row_writer {
  png_enc_run& run;
  png_row_pair rows;
  std::array<heap_array<uint8_t>, 2> scratch;  // filtered rows
  std::span<uint8_t> idat{};                   // the room of the chunk being filled
};

void open_idat(row_writer& writer) {
  writer.idat = png_enc_start_idat(writer.run.out);
  writer.run.zstream.set_output(writer.idat);
}

void close_idat(row_writer& writer) {
  const int32_t size = writer.idat.size() - writer.run.zstream.z.avail_out;
  if (size > 0) png_enc_write_idat(writer.run.out, size);
}

// Deflates until the bytes are consumed or, with Z_FINISH, until the zlib stream has ended.
bool deflate_into_chunks(row_writer& writer, std::span<const uint8_t> bytes, int flush) {
  png_deflater& zstream = writer.run.zstream;
  zstream.set_input(bytes);
  while (zstream.z.avail_in > 0 || flush == Z_FINISH) {
    if (zstream.z.avail_out == 0) {
      close_idat(writer);
      open_idat(writer);
    }
    if (writer.run.out.failed) return false;
    const int result = deflate(&zstream.z, flush);
    // Z_OK under Z_FINISH means that more output is waiting, so the loop goes on with fresh room.
    if (result != Z_OK) return result == Z_STREAM_END;
  }
  return true;
}

void load_row(const row_writer& writer, const png_pass& pass, int32_t width, int32_t y) {
  const pxcr_image* image = writer.run.image;
  writer.rows.row[writer.rows.row_bytes - 1] = 0;  // for the bits that the pixels leave spare
  png_move_pixels(writer.rows.row, {}, pxcr_image_row(image, y), png_columns_in(image, pass), width,
                  {writer.run.header.bit_depth, image->channels});
}

bool write_pass(row_writer& writer, const png_pass& pass, int32_t width, int32_t height) {
  // Clears the previous row, because the first row of a pass is filtered against zeros.
  png_start_pass(writer.rows, png_row_bytes(writer.run.header, width));
  const size_t filtered_size = 1 + writer.rows.row_bytes;
  for (int32_t row = 0; row < height; ++row) {
    load_row(writer, pass, width, pass.rows.at(row));
    const uint8_t* selected =
        png_enc_choose_filter(writer.rows, writer.scratch[0].data(), writer.scratch[1].data());
    // Returns true only when the row is consumed, so the scratch buffers are free for the next
    // one. The extra byte in front is the filter type.
    if (!deflate_into_chunks(writer, {selected, filtered_size}, Z_NO_FLUSH)) return false;
    png_next_row(writer.rows);
  }
  return true;
}

}  // namespace

bool png_enc_write_rows(png_enc_run& run) {
  const int64_t filtered_size = 1 + png_row_bytes(run.header, run.header.width);
  row_writer writer{run,
                    png_row_pair_new(run.header),
                    {heap_array_new<uint8_t>(filtered_size), heap_array_new<uint8_t>(filtered_size)}};
  if (!writer.rows.storage || !writer.scratch[0] || !writer.scratch[1]) return false;

  // Compressed chunks may have used this stream already; the reset starts a new one with the same
  // settings.
  deflateReset(&run.zstream.z);
  open_idat(writer);
  const auto write = [&](const png_pass& pass, int32_t width, int32_t height) {
    return write_pass(writer, pass, width, height);
  };
  if (!png_for_each_pass(run.header, write) || !deflate_into_chunks(writer, {}, Z_FINISH)) return false;
  // The last chunk stays in the buffer until later output or the final flush sends it.
  close_idat(writer);
  return true;
}
