#include "png/decode/chunks.h"

#include <array>
#include <cstring>

namespace {

constexpr int32_t MOST_PALETTE_BYTES = 3 * 256;

// The gammas that can stand beside sRGB, whose own is 45455.
constexpr uint32_t LEAST_SRGB_GAMMA = 45000;
constexpr uint32_t GREATEST_SRGB_GAMMA = 46000;

// The kinds that a chunk of this kind must not follow.
uint32_t forbidden_predecessors(png_chunk_kind kind) {
  switch (kind) {
    case PNG_KIND_CHRM:
    case PNG_KIND_ICCP:
    case PNG_KIND_SBIT: return kind | PNG_KIND_PLTE;
    case PNG_KIND_BKGD:
    case PNG_KIND_HIST:
    case PNG_KIND_PHYS:
    case PNG_KIND_PLTE:
    case PNG_KIND_SRGB:
    case PNG_KIND_TIME:
    case PNG_KIND_TRNS: return kind;
    default: return 0;
  }
}

// The rest of the current chunk, its CRC checked.
heap_object<png_chunk_record> read_record(png_dec_input& in, png_chunk_kind kind) {
  const int32_t type_size = kind == PNG_KIND_USER ? sizeof in.chunk_type : 0;
  heap_object<png_chunk_record> record = png_chunk_record_new(kind, int64_t{type_size} + in.left);
  if (!record) return nullptr;
  std::memcpy(record->data.data(), &in.chunk_type, type_size);
  if (!png_dec_read(in, record->bytes().subspan(type_size)) || !png_dec_finish_chunk(in)) return nullptr;
  return record;
}

// What a zlib stream inflates to, in bytes; -1 when it is damaged, cut short or too large for a record.
int64_t inflated_size(png_inflater& zstream, std::span<const uint8_t> compressed) {
  std::array<uint8_t, 8192> discarded;
  inflateReset(&zstream.z);
  zstream.set_input(compressed);
  int result = Z_OK;
  while (result == Z_OK && zstream.z.total_out <= INT32_MAX) {
    zstream.set_output(discarded);
    result = inflate(&zstream.z, Z_NO_FLUSH);
  }
  return result == Z_STREAM_END ? static_cast<int64_t>(zstream.z.total_out) : -1;
}

// Inflating twice, first only to count, takes linear time and no more memory than the record needs.
heap_object<png_chunk_record> inflate_record(png_inflater& zstream, heap_object<png_chunk_record> raw) {
  const png_compressed_layout layout = png_locate_compressed_part(*raw);
  if (!layout.valid) return nullptr;
  if (!layout.compressed) return raw;

  const std::span<const uint8_t> compressed = raw->bytes().subspan(layout.prefix);
  const int64_t size = inflated_size(zstream, compressed);
  if (size < 0) return nullptr;
  heap_object<png_chunk_record> record = png_chunk_record_new(raw->kind, layout.prefix + size);
  if (!record) return nullptr;
  std::memcpy(record->data.data(), raw->data.data(), layout.prefix);
  inflateReset(&zstream.z);
  zstream.set_input(compressed);
  zstream.set_output(record->bytes().subspan(layout.prefix));
  if (inflate(&zstream.z, Z_FINISH) != Z_STREAM_END) return nullptr;
  return record;
}

bool png_dec_store_chunk(png_dec_run& run, png_chunk_kind kind) {
  heap_object<png_chunk_record> record = read_record(run.in, kind);
  if (record && (kind & PNG_KINDS_COMPRESSED)) record = inflate_record(run.zstream, std::move(record));
  run.kinds_met |= kind;
  return png_chunk_list_append(&run.state.chunks, std::move(record)) == PNG_OK;
}

// Without indexed pixels a palette is only a suggestion, and a malformed one can be passed over.
bool read_palette(png_dec_run& run) {
  if (run.in.left <= MOST_PALETTE_BYTES && run.in.left % 3 == 0) {
    return png_dec_store_chunk(run, PNG_KIND_PLTE);
  }
  run.kinds_met |= PNG_KIND_PLTE;
  return run.state.header.color_type != PNG_COLOR_PALETTE && png_dec_finish_chunk(run.in);
}

// The first gamma holds, except that after sRGB every one must agree with that.
bool read_gamma(png_dec_run& run) {
  const bool srgb = run.kinds_met & PNG_KIND_SRGB;
  if (run.in.left != 4 || ((run.kinds_met & PNG_KIND_GAMA) && !srgb)) return png_dec_finish_chunk(run.in);
  if (!png_dec_store_chunk(run, PNG_KIND_GAMA)) return false;
  const uint32_t gamma = png_load_number(run.state.chunks.tail->data.data(), 4);
  return srgb ? gamma >= LEAST_SRGB_GAMMA && gamma <= GREATEST_SRGB_GAMMA : gamma != 0;
}

bool read_chunk(png_dec_run& run, png_chunk_kind kind) {
  if (run.kinds_met & forbidden_predecessors(kind)) return false;
  if (kind == PNG_KIND_PLTE) return read_palette(run);
  if (kind == PNG_KIND_GAMA) return read_gamma(run);
  return png_dec_store_chunk(run, kind);
}

}  // namespace

bool png_dec_read_header(png_dec_input& in, png_header& header) {
  std::array<uint8_t, PNG_IHDR_SIZE> data;
  if (!png_dec_start_chunk(in) || in.chunk_type != PNG_TYPE_IHDR || in.left != PNG_IHDR_SIZE) return false;
  if (!png_dec_read(in, data) || !png_dec_finish_chunk(in)) return false;

  const uint8_t compression_method = data[10];
  const uint8_t filter_method = data[11];
  const uint8_t interlace_method = data[12];
  header = {.width = static_cast<int32_t>(png_load_number(&data[0], 4)),
            .height = static_cast<int32_t>(png_load_number(&data[4], 4)),
            .bit_depth = data[8],
            .color_type = png_color_type{data[9]},
            .interlaced = interlace_method == 1};
  return png_header_is_valid(header) && compression_method == PNG_METHOD_DEFLATE && filter_method == 0 &&
         interlace_method <= 1;
}

bool png_dec_read_chunks_before_data(png_dec_run& run) {
  while (png_dec_start_chunk(run.in)) {
    const png_chunk_type type = run.in.chunk_type;
    if (type == PNG_TYPE_IDAT) {
      return run.state.header.color_type != PNG_COLOR_PALETTE || (run.kinds_met & PNG_KIND_PLTE);
    }
    if (type == PNG_TYPE_IHDR || type == PNG_TYPE_IEND) return false;
    if (!read_chunk(run, png_chunk_kind_of_type(type))) return false;
  }
  return false;
}

bool png_dec_read_chunks_after_data(png_dec_run& run) {
  // The IDAT chunks that follow on without a break still belong to the image data, so data in any of them is
  // left over (ISO/IEC 15948 5.6: they are consecutive). An empty one is passed over as the rows do.
  for (bool image_data = true; png_dec_start_chunk(run.in);) {
    const png_chunk_type type = run.in.chunk_type;
    if (type == PNG_TYPE_IEND) return run.in.left == 0 && png_dec_finish_chunk(run.in);
    image_data = image_data && type == PNG_TYPE_IDAT;
    if (image_data) {
      if (run.in.left > 0 || !png_dec_finish_chunk(run.in)) return false;
      continue;
    }

    // The image is whole by now, so a chunk that comes too late ends the reading without failing it.
    const png_chunk_kind kind = png_chunk_kind_of_type(type);
    if (type == PNG_TYPE_IHDR || type == PNG_TYPE_IDAT || !(kind & (PNG_KINDS_ANYWHERE | PNG_KIND_USER))) {
      return true;
    }
    if (!read_chunk(run, kind)) return false;
  }
  return false;
}
