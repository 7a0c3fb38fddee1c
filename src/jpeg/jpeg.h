// The JPEG and JPEG-LS codec. Compressed bytes pass through the caller's callbacks, on the caller's thread.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>

#include "imaging/imaging.h"

constexpr const char* jpeg_get_version() { return "jpeg:0100:20040506:win32"; }

enum jpeg_mode : int32_t {
  JPEG_MODE_DCT = 0,
  JPEG_MODE_LOSSLESS = 1,
  JPEG_MODE_LS = 2,
};

// The chroma sampling of a three-component frame.
enum jpeg_rate : int32_t {
  JPEG_RATE_OTHER = 0,
  JPEG_RATE_444 = 1,
  JPEG_RATE_422 = 2,
  JPEG_RATE_420 = 3,
};

// ---- Streams

// The bytes delivered, which may be fewer than asked; 0 or less is the end of the data.
using jpeg_read_callback = int32_t (*)(void* buffer, int32_t size, int32_t count, void* handle);
// The bytes taken, or -1 for all of them.
using jpeg_write_callback = int32_t (*)(const void* buffer, int32_t size, int32_t count, void* handle);
using jpeg_seek_callback = int32_t (*)(void* handle, int32_t offset, int32_t origin);

struct jpeg_stream_ops {
  void* handle = nullptr;
  jpeg_read_callback read = nullptr;
  jpeg_write_callback write = nullptr;
  jpeg_seek_callback seek = nullptr;  // optional: lets a decoder give back what it has read ahead
};

// Null when memory runs out.
jpeg_stream_ops* jpeg_stream_ops_new(jpeg_read_callback read, jpeg_write_callback write,
                                     jpeg_seek_callback seek, void* handle);
jpeg_stream_ops* jpeg_stream_ops_stdio(FILE* file);
void jpeg_stream_ops_free(jpeg_stream_ops* ops);
void jpeg_stream_ops_stdio_free(jpeg_stream_ops* ops);

// ---- Decoding: init, the getters and setters, one jpeg_decode, free

struct jpeg_decoder;

constexpr int32_t JPEG_FILTER_REPLICATE = 1;

// Reads the stream up to its first scan. A stream that is refused still gives a decoder, which has no size
// and no image; the result is 1, with a null decoder, only when memory runs out. `ops` must live until
// jpeg_decode has returned.
int32_t jpeg_decode_init(jpeg_decoder** decoder, const jpeg_stream_ops* ops);

// A new header without samples for the frame's components as they are stored; null for a refused stream.
pxcr_image* jpeg_decode_get_size(const jpeg_decoder* decoder);

int32_t jpeg_decode_get_depth(const jpeg_decoder* decoder);
pxcr_format jpeg_decode_get_type(const jpeg_decoder* decoder);
jpeg_mode jpeg_decode_get_mode(const jpeg_decoder* decoder);
jpeg_rate jpeg_decode_get_rate(const jpeg_decoder* decoder);

// The bytes consumed so far, without those that were only read ahead.
int32_t jpeg_decode_get_length(const jpeg_decoder* decoder);

// Both return 0. A format that the frame cannot be given in shows as a null image later.
int32_t jpeg_decode_set_format(jpeg_decoder* decoder, int32_t format);
// JPEG_FILTER_REPLICATE repeats chroma samples; any other value interpolates them.
int32_t jpeg_decode_set_filter(jpeg_decoder* decoder, int32_t filter);

// Decodes the frame into a new image, which the caller deletes, or into `image` if one is given: that must
// have the type, channels, size and stride that a new one would. Data that is cut short gives the picture so
// far. Null when there is no picture, and on every call after the first.
pxcr_image* jpeg_decode(pxcr_image* image, jpeg_decoder* decoder);

void jpeg_decode_free(jpeg_decoder* decoder);

struct jpeg_decoder_deleter {
  void operator()(jpeg_decoder* decoder) const { jpeg_decode_free(decoder); }
};
using jpeg_decoder_ptr = std::unique_ptr<jpeg_decoder, jpeg_decoder_deleter>;

// Decodes with the default settings. The file is left wherever reading ahead has taken it.
pxcr_image* jpeg_decode_file(FILE* file);

// ---- Encoding: init, then for each image the setters and jpeg_encode, free
//
// Every result is 0, or 1 for a failure; a setter that fails changes nothing. Settings last for one encode.

struct jpeg_encoder;

// The defaults are a DCT frame, 4:2:0, quality 75 and fixed Huffman tables.
int32_t jpeg_encode_init(jpeg_encoder** encoder);
void jpeg_enc_load_defaults(jpeg_encoder* encoder);

// A jpeg_mode. JPEG_MODE_DCT does not undo another mode, and JPEG_MODE_LS holds over JPEG_MODE_LOSSLESS.
int32_t jpeg_encode_set_mode(jpeg_encoder* encoder, int32_t mode);
// A jpeg_rate, for DCT frames of three components. Fails in lossless mode.
int32_t jpeg_encode_set_rate(jpeg_encoder* encoder, int32_t rate);
// Brought within 1 to 95.
int32_t jpeg_encode_set_quality(jpeg_encoder* encoder, int32_t quality);
// The low bits of each sample that a lossless or JPEG-LS frame keeps, brought within 2 to 16; 0 keeps them
// all.
int32_t jpeg_encode_set_depth(jpeg_encoder* encoder, int32_t depth);
// The predictor of a lossless frame, from 1 to 7 (T.81 table H.1).
int32_t jpeg_encode_set_predictor(jpeg_encoder* encoder, int32_t predictor);

// These three are switched on by 1, and off by any other value.
// Huffman tables made for the image, at the price of a second pass.
int32_t jpeg_encode_set_huffman(jpeg_encoder* encoder, int32_t value);
// The entropy-coded data alone, without any marker.
int32_t jpeg_encode_set_stream(jpeg_encoder* encoder, int32_t value);
// The caller vouches that the memory right of and below the image covers whole MCUs, and a DCT frame takes
// its padding from there instead of repeating the edges.
int32_t jpeg_encode_set_extend(jpeg_encoder* encoder, int32_t value);

// Takes one, three (R, G, B) or four channels of 8 or 16 bits, and up to 65535 pixels each way. In a DCT
// frame 16-bit samples are clamped to 12 bits, and cannot have four channels. Any other image, or a negative
// depth, fails before a byte is written; so may a lack of memory, or later a stream that stops taking bytes.
// Unless `ops` or `image` is null, the encoder is back at its defaults afterwards. A null encoder stands for
// those.
int32_t jpeg_encode(const jpeg_stream_ops* ops, const pxcr_image* image, jpeg_encoder* encoder);

void jpeg_encode_free(jpeg_encoder* encoder);

struct jpeg_encoder_deleter {
  void operator()(jpeg_encoder* encoder) const { jpeg_encode_free(encoder); }
};
using jpeg_encoder_ptr = std::unique_ptr<jpeg_encoder, jpeg_encoder_deleter>;

// Encodes with the default settings, and flushes the file.
int32_t jpeg_encode_file(FILE* file, const pxcr_image* image);
