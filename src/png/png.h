// The PNG codec (ISO/IEC 15948): every colour type and bit depth, Adam7, and every chunk in both directions.
//
// Samples travel as the file holds them: no palette, gamma or transparency is applied. All chunks but IHDR,
// IDAT and IEND travel as records, which the decoder stores and the encoder's setters queue.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>

#include "imaging/imaging.h"
#include "png/chunk_records.h"
#include "png/format.h"

constexpr const char* png_get_version() { return "png:0100:20040506:win32"; }

// ---- The stream handle

// A callback that moves only some of the bytes is asked again for the rest. A read of 0 or less ends the
// data. A write of -1 has taken everything; one of 0 has failed.
using png_stream_read_fn = int32_t (*)(void* buffer, int32_t size, int32_t count, void* io);
using png_stream_write_fn = int32_t (*)(const void* buffer, int32_t size, int32_t count, void* io);
using png_stream_eof_fn = int32_t (*)(void* io);

struct png_codec_state;

struct png_stream {
  void* io = nullptr;                // the caller's
  png_codec_state* state = nullptr;  // the decoder or encoder attached, which the handle owns
  png_stream_read_fn read = nullptr;
  png_stream_write_fn write = nullptr;
  png_stream_eof_fn eof = nullptr;  // optional
};

png_stream* png_stream_create(png_stream_read_fn read, png_stream_write_fn write, png_stream_eof_fn eof,
                              void* io);
png_stream* png_stream_open_file(std::FILE* file);
int32_t png_stream_at_end(const png_stream* stream);

// Frees the handle, its state and all chunk records, but neither the io object nor any image.
void png_stream_free(png_stream* stream);

// Frees a state and takes it off its stream, if it has one.
void png_codec_state_free(png_codec_state* state);

struct png_deleter {
  void operator()(png_stream* stream) const { png_stream_free(stream); }
  void operator()(png_codec_state* state) const { png_codec_state_free(state); }
};
using png_stream_ptr = std::unique_ptr<png_stream, png_deleter>;
using png_codec_state_ptr = std::unique_ptr<png_codec_state, png_deleter>;

// ---- Decoding
//
// Whatever fails takes the decoder state, records included, off the handle; queries then give -1 or null.

// Reads the signature and IHDR, unless that has been done.
png_status png_dec_open(png_stream* stream);

// Whether 2- and 4-bit samples get a byte each (the default; grey is stretched to 0..255) or stay packed.
png_status png_dec_set_unroll(png_stream* stream, int32_t on);

int32_t png_dec_get_bit_depth(const png_stream* stream);
int32_t png_dec_get_color_type(const png_stream* stream);

// Makes `image` the output if it has the right type and is large enough. Given null, creates a cleared one,
// which is the caller's to delete.
pxcr_image* png_dec_bind_image(png_stream* stream, pxcr_image* image);

// The image bound last, or a new one on the first call. Does not open the stream.
pxcr_image* png_dec_get_image(png_stream* stream);

// Opens and binds for the unrolled geometry. Given null, creates a header without data, which only describes.
pxcr_image* png_dec_get_image_header(pxcr_image* image, png_stream* stream);

// Binds `image`, which may be null, and decodes the file into it, once. Reads nothing beyond IEND.
pxcr_image* png_dec_decode(pxcr_image* image, png_stream* stream);
pxcr_image* png_dec_decode_file(std::FILE* file);

// The next record of the kind after the one found last, whatever kind that was; null when there is none.
const png_chunk_record* png_dec_find_chunk(png_stream* stream, png_chunk_kind kind);
png_status png_dec_rewind_chunks(png_stream* stream);

// ---- Encoding

enum png_interlace : int32_t { PNG_NOT_INTERLACED = 1, PNG_ADAM7 = 2 };

// Makes an encoder state unless one is given, and hands it over to the stream if one is given.
png_codec_state* png_enc_create(png_codec_state* state, png_stream* stream);

// A refused value leaves the old one. Level, window and memory go to zlib as they are: a bad one fails the
// encode.
png_status png_enc_set_compression_level(png_codec_state* state, int32_t level);
png_status png_enc_set_window_bits(png_codec_state* state, int32_t bits);
png_status png_enc_set_memory_level(png_codec_state* state, int32_t level);
png_status png_enc_set_strategy(png_codec_state* state, int32_t strategy);  // default, filtered, Huffman only
png_status png_enc_set_idat_size(png_codec_state* state, int32_t size);

// 0 takes the depth from the image's type. Below 8, the rows of a PXCR_TYPE_U8 image hold packed samples.
png_status png_enc_set_bit_depth(png_codec_state* state, int32_t depth);
int32_t png_enc_get_bit_depth(const png_codec_state* state);

// Each call queues one chunk. Values are cut to the width of their fields, and are not otherwise checked.
png_status png_enc_set_palette(png_codec_state* state, const uint8_t* entries, int32_t count);
png_status png_enc_set_image_gamma(png_codec_state* state, int32_t gamma);
png_status png_enc_set_primary_chromaticities(png_codec_state* state, int32_t white_x, int32_t white_y,
                                              int32_t red_x, int32_t red_y, int32_t green_x, int32_t green_y,
                                              int32_t blue_x, int32_t blue_y);
png_status png_enc_set_standard_rgb(png_codec_state* state, int32_t intent);
png_status png_enc_set_embedded_icc_profile(png_codec_state* state, const char* name, const uint8_t* profile,
                                            int32_t length);
png_status png_enc_set_textual_data(png_codec_state* state, const char* keyword, const char* text);
png_status png_enc_set_compressed_textual_data(png_codec_state* state, const char* keyword, const char* text);
png_status png_enc_set_unicode_textual_data(png_codec_state* state, const char* keyword, int32_t compressed,
                                            const char* language, const char* translated_keyword,
                                            const char* text);
png_status png_enc_set_physical_pixel_dimensions(png_codec_state* state, int32_t x, int32_t y, int32_t unit);
png_status png_enc_set_transparency_plt(png_codec_state* state, const uint8_t* alphas, int32_t count);
png_status png_enc_set_suggested_palette(png_codec_state* state, const char* name, int32_t depth,
                                         const uint8_t* entries, int32_t length);
png_status png_enc_set_histogram(png_codec_state* state, const uint16_t* values, int32_t count);
png_status png_enc_set_last_modification_time(png_codec_state* state, int32_t year, int32_t month,
                                              int32_t day, int32_t hour, int32_t minute, int32_t second);

// Of these three, as many values are written as the colour type has use for; `red` is also the grey level or
// the palette index. An image with an alpha channel gets no tRNS, and the encode of a palette image with a
// colour for its tRNS is refused: such an image takes alphas (png_enc_set_transparency_plt).
png_status png_enc_set_transparency(png_codec_state* state, int32_t red, int32_t green, int32_t blue);
png_status png_enc_set_background(png_codec_state* state, int32_t red, int32_t green, int32_t blue);
png_status png_enc_set_significant_bits(png_codec_state* state, int32_t s0, int32_t s1, int32_t s2,
                                        int32_t s3);

enum png_chunk_location : int32_t { PNG_BEFORE_IMAGE_DATA = 0, PNG_AFTER_IMAGE_DATA = 1 };

png_status png_enc_set_user_data(png_codec_state* state, png_chunk_type type, const uint8_t* data,
                                 int32_t length, int32_t location);

// What a queued record holds where that is not simply the chunk's data. For tRNS and bKGD it is a colour, of
// which the image decides how much is written; for sBIT four bytes; for a user chunk a head, then the data.
using png_queued_color = std::array<int32_t, 3>;
struct png_queued_user_head {
  png_chunk_location location;
  png_chunk_type type;
};

// What every setter ends in. Refuses a record that is null or is not laid out as its kind requires.
png_status png_enc_queue_chunk(png_codec_state* state, heap_object<png_chunk_record> record);

// Writes the whole file. The colour type follows from the channels; one channel of at most 8 bits with a
// queued palette is indexed. What cannot make a PNG is refused before anything is written.
png_status png_enc_encode(png_codec_state* state, const pxcr_image* image, png_interlace interlace);
png_status png_enc_encode_file(std::FILE* file, const pxcr_image* image, png_interlace interlace);
