/*
 * Reads and writes PNG files in memory through libpng. Reading first scans the file for the place
 * of any hIST, then lets libpng parse everything, and last has the add_ functions rebuild the
 * chunks from libpng's values through one chunk_builder. The rebuilt chunks therefore come grouped
 * by kind, not in the file's order. Errors leave libpng as exceptions, and reader and writer free
 * its structures as the stack unwinds.
 */
#include "support/peer_png.h"

#include <png.h>

#include <cstring>
#include <initializer_list>
#include <span>
#include <stdexcept>
#include <string_view>

#include "support/memory_stream.h"

namespace {

// libpng requires that its error handler does not return. Throwing meets this in place of longjmp,
// so no caller needs a setjmp.
[[noreturn]] void fail(png_structp, png_const_charp message) {
  throw std::runtime_error(std::string("libpng: ") + message);
}

// The io pointer is the span of bytes not yet read, which lives in peer_png_read and shrinks with
// each call. libpng counts on getting exactly what it asked for, so a short rest is an error and
// not a partial read.
void read_bytes(png_structp png, png_bytep buffer, size_t count) {
  auto& rest = *static_cast<std::span<const uint8_t>*>(png_get_io_ptr(png));
  if (count > rest.size()) png_error(png, "the file is cut short");
  std::memcpy(buffer, rest.data(), count);
  rest = rest.subspan(count);
}

void write_bytes(png_structp png, png_bytep buffer, size_t count) {
  memory_stream::write(buffer, 1, count, png_get_io_ptr(png));
}

// True if every hIST of the file stands after PLTE and before the first IDAT, where the PNG standard orders
// it (ISO/IEC 15948, table 5.3); nothing else restricts its place.
bool hist_in_place(std::span<const uint8_t> file) {
  bool palette = false;
  bool image_data = false;
  // Starts after the 8-byte signature. A chunk is a 4-byte length, a 4-byte type, the data and a
  // 4-byte CRC, so a gAMA with 4 bytes of data moves on by 16. In 64 bits even the largest length
  // cannot wrap; it steps past the end and stops the loop.
  for (uint64_t at = 8; at + 8 <= file.size();) {
    const uint32_t length = uint32_t{file[at]} << 24 | file[at + 1] << 16 | file[at + 2] << 8 | file[at + 3];
    const std::string_view type(reinterpret_cast<const char*>(&file[at + 4]), 4);
    palette |= type == "PLTE";
    image_data |= type == "IDAT";
    if (type == "hIST" && (!palette || image_data)) return false;
    at += 12 + uint64_t{length};
  }
  return true;
}

// Reaches warn as libpng's error pointer. The first flag must be set before libpng reads anything;
// the second is set by warn and ends up in the result.
struct read_state {
  bool hist_in_place = false;
  bool dropped_hist = false;
};

// libpng 1.6.48 warns "hIST: out of place" of every hIST, even one straight after PLTE, and drops it; 1.6.39
// does not. Only for a hIST that stands in its place is that warning libpng's fault and let pass; any other
// throws.
void warn(png_structp png, png_const_charp message) {
  auto& state = *static_cast<read_state*>(png_get_error_ptr(png));
  if (state.hist_in_place && std::strcmp(message, "hIST: out of place") == 0) {
    state.dropped_hist = true;
    return;
  }
  fail(png, message);
}

// Members are initialised in the order of declaration, and info is made from png, so png has to
// stay first.
struct reader {
  explicit reader(read_state* state)
      : png(png_create_read_struct(PNG_LIBPNG_VER_STRING, state, fail, warn)) {}
  png_structp png;
  png_infop info = png_create_info_struct(png);
  ~reader() { png_destroy_read_struct(&png, &info, nullptr); }
};

// Here warnings throw as errors do, with no exception made for any message.
struct writer {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, fail, fail);
  png_infop info = png_create_info_struct(png);
  ~writer() { png_destroy_write_struct(&png, &info); }
};

// The pointers reach into the image and own nothing, so the image must outlive them.
std::vector<png_bytep> row_pointers(const pxcr_image* image) {
  std::vector<png_bytep> rows;
  for (int y = 0; y < image->height; ++y) rows.push_back(pxcr_image_row(image, y));
  return rows;
}

// Puts chunks together again from their values.
struct chunk_builder {
  // Everything but start appends to the last chunk, so start has to come first.
  std::vector<named_chunk> chunks;

  chunk_builder& start(const std::string& type) {
    chunks.push_back({type, {}});
    return *this;
  }
  // Appends the low bytes of each value, the highest first, as PNG stores numbers: 45455 at a
  // width of 4 becomes 00 00 B1 8F.
  chunk_builder& numbers(int width, std::initializer_list<int64_t> values) {
    for (const int64_t value : values) {
      for (int i = width - 1; i >= 0; --i) chunks.back().data.push_back(value >> 8 * i);
    }
    return *this;
  }
  chunk_builder& bytes(const void* data, size_t size) {
    std::copy_n(static_cast<const uint8_t*>(data), size, std::back_inserter(chunks.back().data));
    return *this;
  }
  // Keeps the terminating zero, which is what separates a name or keyword from the data after it
  // in these chunks.
  chunk_builder& string(const char* text) { return bytes(text, std::strlen(text) + 1); }
  chunk_builder& color(int color_type, const png_color_16& value) {
    // Has to be tested first: the palette type, 3, also has the colour bit, 2, set. Other types
    // take two bytes per value whatever their depth.
    if (color_type == PNG_COLOR_TYPE_PALETTE) return numbers(1, {value.index});
    if (color_type & PNG_COLOR_MASK_COLOR) return numbers(2, {value.red, value.green, value.blue});
    return numbers(2, {value.gray});
  }
};

void add_colour_space(chunk_builder& out, const reader& in) {
  png_fixed_point v[8];
  if (int intent; png_get_sRGB(in.png, in.info, &intent)) {
    out.start("sRGB").numbers(1, {intent});
    return;  // libpng would go on to report the gamma and primaries that this implies
  }
  // The fixed-point getters give integers scaled by 100000, just as the chunks hold them, so
  // nothing is rounded.
  if (png_get_gAMA_fixed(in.png, in.info, v)) out.start("gAMA").numbers(4, {v[0]});
  if (png_get_cHRM_fixed(in.png, in.info, v, v + 1, v + 2, v + 3, v + 4, v + 5, v + 6, v + 7)) {
    out.start("cHRM").numbers(4, {v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]});
  }
  png_charp name;
  png_bytep profile;
  png_uint_32 size;
  if (int method; png_get_iCCP(in.png, in.info, &name, &method, &profile, &size)) {
    // The method byte is kept, though the profile after it is already decompressed.
    out.start("iCCP").string(name).numbers(1, {method}).bytes(profile, size);
  }
}

void add_palettes(chunk_builder& out, const reader& in) {
  // Also the length of a hIST, which has one number for each palette entry and no count of its
  // own.
  int entries = 0;
  if (png_colorp palette; png_get_PLTE(in.png, in.info, &palette, &entries)) {
    out.start("PLTE").bytes(palette, 3 * entries);
  }
  if (png_uint_16p histogram; png_get_hIST(in.png, in.info, &histogram)) {
    out.start("hIST");
    for (int i = 0; i < entries; ++i) out.numbers(2, {histogram[i]});
  }
  png_sPLT_tp suggested = nullptr;
  const int count = png_get_sPLT(in.png, in.info, &suggested);
  for (const png_sPLT_t& palette : std::span(suggested, count)) {
    out.start("sPLT").string(palette.name).numbers(1, {palette.depth});
    for (const png_sPLT_entry& e : std::span(palette.entries, palette.nentries)) {
      // A depth of 8 gives one byte per sample and 16 gives two; the frequency takes two in both
      // cases.
      out.numbers(palette.depth / 8, {e.red, e.green, e.blue, e.alpha}).numbers(2, {e.frequency});
    }
  }
}

void add_sample_meanings(chunk_builder& out, const reader& in, int color_type) {
  png_color_16p color;
  if (png_get_bKGD(in.png, in.info, &color)) out.start("bKGD").color(color_type, *color);
  png_bytep alphas;
  if (int count; png_get_tRNS(in.png, in.info, &alphas, &count, &color)) {
    out.start("tRNS");
    // An indexed file has one alpha per palette entry; the other types have a single transparent
    // colour.
    color_type == PNG_COLOR_TYPE_PALETTE ? out.bytes(alphas, count) : out.color(color_type, *color);
  }
  if (png_color_8p bits; png_get_sBIT(in.png, in.info, &bits)) {
    out.start("sBIT");
    // Grey with alpha, type 4, gives 2 bytes and RGBA 4. An indexed file has the colour bit set
    // and so gives 3, for its palette's colours.
    const bool grey = !(color_type & PNG_COLOR_MASK_COLOR);
    grey ? out.numbers(1, {bits->gray}) : out.numbers(1, {bits->red, bits->green, bits->blue});
    if (color_type & PNG_COLOR_MASK_ALPHA) out.numbers(1, {bits->alpha});
  }
}

void add_texts(chunk_builder& out, const reader& in) {
  png_textp texts = nullptr;
  const int count = png_get_text(in.png, in.info, &texts, nullptr);
  for (const png_text& text : std::span(texts, count)) {
    if (text.compression == PNG_TEXT_COMPRESSION_NONE) {
      out.start("tEXt").string(text.key);
    } else if (text.compression == PNG_TEXT_COMPRESSION_zTXt) {
      out.start("zTXt").string(text.key).numbers(1, {0});
    } else {
      // The compression flag tells how the file held the text, which is put back uncompressed
      // either way; the 0 is the method.
      out.start("iTXt").string(text.key).numbers(1, {text.compression == PNG_ITXT_COMPRESSION_zTXt, 0});
      out.string(text.lang).string(text.lang_key);
    }
    // No terminator here: the text runs to the end of the chunk.
    out.bytes(text.text, std::strlen(text.text));
  }
}

void add_others(chunk_builder& out, const reader& in) {
  png_uint_32 x;
  png_uint_32 y;
  if (int unit; png_get_pHYs(in.png, in.info, &x, &y, &unit)) {
    out.start("pHYs").numbers(4, {x, y}).numbers(1, {unit});
  }
  if (png_timep t; png_get_tIME(in.png, in.info, &t)) {
    out.start("tIME").numbers(2, {t->year}).numbers(1, {t->month, t->day, t->hour, t->minute, t->second});
  }
  png_unknown_chunkp unknown = nullptr;
  const int count = png_get_unknown_chunks(in.png, in.info, &unknown);
  for (const png_unknown_chunk& chunk : std::span(unknown, count)) {
    out.start({chunk.name, chunk.name + 4}).bytes(chunk.data, chunk.size);
  }
}

}  // namespace

peer_png_file peer_png_read(const byte_string& file) {
  read_state state{hist_in_place(file)};
  const reader in(&state);
  std::span<const uint8_t> rest(file);
  png_set_read_fn(in.png, &rest, read_bytes);
  png_set_keep_unknown_chunks(in.png, PNG_HANDLE_CHUNK_ALWAYS, nullptr, 0);
  // The call above covers only chunks that libpng does not know. eXIf has to be named to arrive
  // raw among the unknown ones too.
  png_set_keep_unknown_chunks(in.png, PNG_HANDLE_CHUNK_ALWAYS, reinterpret_cast<png_const_bytep>("eXIf"), 1);
  png_read_info(in.png, in.info);

  const peer_png_format format{png_get_color_type(in.png, in.info), png_get_bit_depth(in.png, in.info),
                               png_get_interlace_type(in.png, in.info) == PNG_INTERLACE_ADAM7};
  pxcr_image_ptr samples(pxcr_image_create(
      format.bit_depth == 16 ? PXCR_TYPE_U16 : PXCR_TYPE_U8, png_get_channels(in.png, in.info),
      png_get_image_width(in.png, in.info), png_get_image_height(in.png, in.info)));
  // Gives samples of fewer than 8 bits a byte each, without scaling them, and the next call swaps
  // the bytes of 16-bit ones. Both go by the file's bit depth, so they must follow png_read_info.
  png_set_packing(in.png);
  png_set_swap(in.png);
  png_read_image(in.png, row_pointers(samples.get()).data());
  // Passing info here collects the chunks after the image data as well, which is why the chunks
  // are rebuilt only afterwards.
  png_read_end(in.png, in.info);

  chunk_builder out;
  add_colour_space(out, in);
  add_palettes(out, in);
  add_sample_meanings(out, in, format.color_type);
  add_texts(out, in);
  add_others(out, in);
  return {format, std::move(samples), std::move(out.chunks), state.dropped_hist};
}

byte_string peer_png_write(const pxcr_image* samples, peer_png_format format, int filter) {
  const writer out;
  memory_stream stream;
  // The empty flush function is needed: given null, libpng would use its own, which takes the io
  // pointer for a FILE.
  png_set_write_fn(out.png, &stream, write_bytes, [](png_structp) {});
  png_set_IHDR(out.png, out.info, samples->width, samples->height, format.bit_depth, format.color_type,
               format.interlaced, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  const png_color palette[256] = {};
  if (format.color_type == PNG_COLOR_TYPE_PALETTE) {
    png_set_PLTE(out.png, out.info, palette, 1 << format.bit_depth);
  }
  // The flags for the five filters are successive bits from PNG_FILTER_NONE, 0x08, so filter 1
  // gives 0x10, Sub, and filter 4 gives 0x80, Paeth.
  if (filter >= 0) png_set_filter(out.png, PNG_FILTER_TYPE_DEFAULT, PNG_FILTER_NONE << filter);
  png_write_info(out.png, out.info);
  // As in reading, this and the swap depend on the bit depth, which libpng takes over in
  // png_write_info; they have no proper effect before it.
  png_set_packing(out.png);
  png_set_swap(out.png);
  png_write_image(out.png, row_pointers(samples).data());
  png_write_end(out.png, nullptr);
  return std::move(stream.bytes);
}
