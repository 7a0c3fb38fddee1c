// What the decoder's and the encoder's tests share.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "support/checks.h"
#include "support/png_files.h"

using namespace std::string_literals;

// Goes by the string's own length, so zero bytes inside an s literal are kept.
inline byte_string bytes_of(const std::string& text) { return {text.begin(), text.end()}; }

// Appends to its own copy of `a`, so the operands stay as they were and sums can be chained.
inline byte_string operator+(byte_string a, const byte_string& b) {
  std::copy(b.begin(), b.end(), std::back_inserter(a));
  return a;
}

// GoogleTest finds this by its name and argument type, and uses it to show chunks in a failed
// comparison.
inline void PrintTo(const named_chunk& chunk, std::ostream* out) {
  *out << chunk.type << testing::PrintToString(std::string(chunk.data.begin(), chunk.data.end()));
}

// Every combination that the standard allows.
inline std::vector<peer_png_format> all_formats() {
  // Gives 5 grey, 4 palette and 6 other formats, 15 in all, first plain and then interlaced, which
  // makes 30.
  std::vector<peer_png_format> formats;
  for (const bool interlaced : {false, true}) {
    for (const int depth : {1, 2, 4, 8, 16}) formats.push_back({PNG_COLOR_GREY, depth, interlaced});
    for (const int depth : {1, 2, 4, 8}) formats.push_back({PNG_COLOR_PALETTE, depth, interlaced});
    for (const int type : {PNG_COLOR_RGB, PNG_COLOR_GREY_ALPHA, PNG_COLOR_RGBA}) {
      for (const int depth : {8, 16}) formats.push_back({type, depth, interlaced});
    }
  }
  return formats;
}

inline std::string name_of(peer_png_format format) {
  return "colour type " + std::to_string(format.color_type) + ", depth " + std::to_string(format.bit_depth) +
         (format.interlaced ? ", interlaced" : "");
}

inline pxcr_image_ptr noise_for(peer_png_format format, int width, int height) {
  // Depths below 8 also get a whole byte for each sample here; nothing is packed.
  return noise_picture(format.bit_depth == 16 ? PXCR_TYPE_U16 : PXCR_TYPE_U8,
                       png_channels(static_cast<png_color_type>(format.color_type)), width, height,
                       format.bit_depth);
}

// The types of the chunks, with a space after each.
inline std::string types_of(const std::vector<named_chunk>& chunks) {
  // The last type has its space too, so a list to compare with must end in one, as in "IHDR IDAT
  // IEND ".
  std::string types;
  for (const named_chunk& chunk : chunks) types += chunk.type + " ";
  return types;
}

// Chunks of one type stay in their order.
inline std::vector<named_chunk> by_type(std::vector<named_chunk> chunks) {
  std::stable_sort(chunks.begin(), chunks.end());
  return chunks;
}

// What a decoder has stored, from its cursor on.
inline std::vector<named_chunk> stored_chunks(png_stream* stream) {
  std::vector<named_chunk> chunks;
  // Each call moves the cursor past the record that it returns, which is what ends the loop.
  while (const png_chunk_record* record = png_dec_find_chunk(stream, PNG_KIND_ANY)) {
    std::span<const uint8_t> data = record->bytes();
    png_chunk_type type = png_chunk_type_of_kind(record->kind);
    // The kind of a user chunk does not tell its type. The type stands in front of the data
    // instead and has to be cut off, or it would count as content.
    if (record->kind == PNG_KIND_USER) {
      std::memcpy(&type, data.data(), sizeof type);
      data = data.subspan(sizeof type);
    }
    byte_string letters;
    append_number(letters, type);
    chunks.push_back({{letters.begin(), letters.end()}, {data.begin(), data.end()}});
  }
  return chunks;
}

// Expects the decoder to find the samples and the chunks that libpng does.
inline void expect_decodes_like_libpng(const byte_string& file) {
  const peer_png_file expected = peer_png_read(file);
  memory_stream memory{file};
  const png_stream_ptr stream = png_stream_over(memory);
  // Has to come before the decode, whose samples are compared below at the file's own bit depth.
  png_dec_set_unroll(stream.get(), false);
  const pxcr_image_ptr image(png_dec_decode(nullptr, stream.get()));
  ASSERT_TRUE(image);
  EXPECT_EQ(png_dec_get_color_type(stream.get()), expected.format.color_type);
  // Stops on a difference, because the samples are unpacked next by the depth that libpng reports
  // and would be misread at another.
  ASSERT_EQ(png_dec_get_bit_depth(stream.get()), expected.format.bit_depth);
  EXPECT_TRUE(
      same_samples(unpacked_samples(image.get(), expected.format.bit_depth).get(), expected.samples.get()));
  std::vector<named_chunk> stored = stored_chunks(stream.get());
  // Where the libpng side has dropped its hIST chunk, the decoder's is removed too, so that the
  // lists can match.
  if (expected.dropped_hist) std::erase_if(stored, [](const named_chunk& c) { return c.type == "hIST"; });
  // The order between types is ignored, but the order within one type has to agree.
  EXPECT_EQ(by_type(stored), by_type(expected.chunks));
}
