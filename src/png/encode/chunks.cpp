#include "png/encode/chunks.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

void png_enc_write_header(png_enc_run& run) {
  std::array<uint8_t, PNG_IHDR_SIZE> data{};  // compression and filter method stay 0
  png_store_number(&data[0], 4, run.header.width);
  png_store_number(&data[4], 4, run.header.height);
  data[8] = run.header.bit_depth;
  data[9] = run.header.color_type;
  data[12] = run.header.interlaced;
  png_enc_write_chunk(run.out, PNG_TYPE_IHDR, data);
}

void write_as(png_enc_run& run, const png_chunk_record& record, std::span<const uint8_t> data) {
  png_enc_write_chunk(run.out, png_chunk_type_of_kind(record.kind), data);
}

bool has_transparent_color(png_color_type color_type) {
  return color_type == PNG_COLOR_GREY || color_type == PNG_COLOR_RGB;
}

// The bytes of a png_queued_color that count.
int32_t queued_color_size(png_color_type color_type) {
  return png_color_samples(color_type) * sizeof(int32_t);
}

// A colour is one byte for a palette index, else two for each sample, cut to the bit depth.
void write_color(png_enc_run& run, const png_chunk_record& record) {
  const png_color_type color_type = run.header.color_type;
  png_queued_color color{};
  std::memcpy(color.data(), record.data.data(), queued_color_size(color_type));

  const bool indexed = color_type == PNG_COLOR_PALETTE;
  const int32_t width = indexed ? 1 : 2;
  const int32_t mask = indexed ? 0xFF : (1 << run.header.bit_depth) - 1;
  std::array<uint8_t, 6> data;
  for (int i = 0; i < std::ssize(color); ++i) png_store_number(&data[i * width], width, color[i] & mask);
  write_as(run, record, std::span(data).first(png_color_samples(color_type) * width));
}

// The standard has no tRNS for an image with an alpha channel.
void png_enc_write_trns(png_enc_run& run, const png_chunk_record& record) {
  if (run.header.color_type == PNG_COLOR_PALETTE) write_as(run, record, record.bytes());
  if (has_transparent_color(run.header.color_type)) write_color(run, record);
}

void png_enc_write_sbit(png_enc_run& run, const png_chunk_record& record) {
  const png_color_type color_type = run.header.color_type;
  write_as(run, record, record.bytes().first(color_type == PNG_COLOR_PALETTE ? 3 : png_channels(color_type)));
}

bool png_enc_write_compressed(png_enc_run& run, const png_chunk_record& record) {
  const png_compressed_layout layout = png_locate_compressed_part(record);
  if (!layout.compressed) {
    write_as(run, record, record.bytes());
    return true;
  }
  z_stream& z = run.zstream.z;
  deflateReset(&z);
  const std::span<const uint8_t> plain = record.bytes().subspan(layout.prefix);
  // One byte to spare, since deflate reports its end only when it has not run out of room.
  const heap_array<uint8_t> data =
      heap_array_new<uint8_t>(layout.prefix + deflateBound(&z, plain.size()) + 1);
  if (!data) return false;
  std::memcpy(data.data(), record.data.data(), layout.prefix);
  run.zstream.set_input(plain);
  run.zstream.set_output(std::span(data).subspan(layout.prefix));
  if (deflate(&z, Z_FINISH) != Z_STREAM_END) return false;
  write_as(run, record, std::span(data).first(layout.prefix + z.total_out));
  return true;
}

bool write_record(png_enc_run& run, const png_chunk_record& record) {
  if (record.kind & PNG_KINDS_COMPRESSED) return png_enc_write_compressed(run, record);
  switch (record.kind) {
    case PNG_KIND_TRNS: png_enc_write_trns(run, record); break;
    case PNG_KIND_BKGD: write_color(run, record); break;
    case PNG_KIND_SBIT: png_enc_write_sbit(run, record); break;
    default: write_as(run, record, record.bytes());
  }
  return true;
}

// Whether visit(record) holds for every record of these kinds, taken in queue order.
bool all_records(const png_chunk_list& chunks, uint32_t kinds, auto visit) {
  for (const png_chunk_record* record = chunks.head; record; record = record->next) {
    if ((record->kind & kinds) && !visit(*record)) return false;
  }
  return true;
}

bool png_enc_write_chunks(png_enc_run& run, uint32_t kinds) {
  return all_records(run.state.chunks, kinds,
                     [&](const png_chunk_record& record) { return write_record(run, record); });
}

bool png_enc_write_user_chunks(png_enc_run& run, png_chunk_location location) {
  return all_records(run.state.chunks, PNG_KIND_USER, [&](const png_chunk_record& record) {
    const png_queued_user_head head = png_user_head_of(record);
    if (head.location == location) {
      png_enc_write_chunk(run.out, head.type, record.bytes().subspan(sizeof head));
    }
    return true;
  });
}

}  // namespace

png_queued_user_head png_user_head_of(const png_chunk_record& record) {
  png_queued_user_head head;
  std::memcpy(&head, record.data.data(), sizeof head);
  return head;
}

// ISO/IEC 15948 11.2.3 and 11.3.2.1: one PLTE of 1 to 256 entries, no more than the bit depth can index, and
// none in a grey image; one tRNS, and for a palette image no more alphas than entries. Palette alphas that
// meet a grey or RGB image are read as its transparent colour, and may be too few for that.
bool png_enc_chunks_fit(const png_chunk_list& chunks, const png_header& header) {
  const png_color_type color_type = header.color_type;
  const png_chunk_record* palette = png_chunk_find(chunks.head, PNG_KIND_PLTE);
  if (palette) {
    const int32_t entries = palette->size / 3;
    const int32_t most = color_type == PNG_COLOR_PALETTE ? std::min(1 << header.bit_depth, 256) : 256;
    if (png_chunk_find(palette->next, PNG_KIND_PLTE) || palette->size % 3 != 0 || entries < 1 ||
        entries > most || color_type == PNG_COLOR_GREY || color_type == PNG_COLOR_GREY_ALPHA) {
      return false;
    }
  }

  const png_chunk_record* transparency = png_chunk_find(chunks.head, PNG_KIND_TRNS);
  if (!transparency) return true;
  if (color_type == PNG_COLOR_PALETTE) {
    return !png_chunk_find(transparency->next, PNG_KIND_TRNS) && !transparency->queued_color &&
           transparency->size >= 1 && transparency->size <= palette->size / 3;
  }
  if (has_transparent_color(color_type)) {
    return !png_chunk_find(transparency->next, PNG_KIND_TRNS) &&
           transparency->size >= queued_color_size(color_type);
  }
  return true;  // not written
}

bool png_enc_write_chunks_before_data(png_enc_run& run) {
  png_enc_write_header(run);
  return png_enc_write_chunks(run, PNG_KINDS_BEFORE_PALETTE) && png_enc_write_chunks(run, PNG_KIND_PLTE) &&
         png_enc_write_chunks(run, PNG_KINDS_AFTER_PALETTE) &&
         png_enc_write_user_chunks(run, PNG_BEFORE_IMAGE_DATA);
}

bool png_enc_write_chunks_after_data(png_enc_run& run) {
  if (!png_enc_write_chunks(run, PNG_KINDS_ANYWHERE) ||
      !png_enc_write_user_chunks(run, PNG_AFTER_IMAGE_DATA)) {
    return false;
  }
  png_enc_write_chunk(run.out, PNG_TYPE_IEND, {});
  return true;
}
