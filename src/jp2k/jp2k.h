// JPEG 2000 (ISO/IEC 15444-1): JP2 files and raw code streams in, JP2 files out.
//
// Operations that return a number give 0 for success and 1 for failure; those that return a pointer give null
// for failure. A decoder or an encoder belongs to one thread at a time.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>

#include "imaging/imaging.h"

constexpr const char* jp2k_get_version() { return "jp2k:0100:20040506:win32"; }

// The codec's heap, which is the imaging library's. What the codec allocates for its caller goes back through
// jp2k_free.
inline void* jp2k_malloc(int32_t size) { return pxcr_malloc(size); }
inline void* jp2k_realloc(void* block, int32_t size) { return pxcr_realloc(block, size); }
inline void jp2k_free(void* block) { pxcr_free(block); }

// ---- The caller's medium ----

// `read` may deliver less than it was asked for; it returns 0 at the end of the data and a negative value
// when the medium fails. `seek` returns a negative value when it fails. The codec's item size is always 1,
// and it always seeks from the start.
struct jp2k_io_callbacks {
  void* handle = nullptr;
  int32_t (*read)(void* buffer, int32_t size, int32_t count, void* handle) = nullptr;
  int32_t (*write)(const void* buffer, int32_t size, int32_t count, void* handle) = nullptr;
  int32_t (*seek)(void* handle, int32_t offset, int32_t origin) = nullptr;
};

jp2k_io_callbacks* jp2k_io_callbacks_create(decltype(jp2k_io_callbacks::read) read,
                                            decltype(jp2k_io_callbacks::write) write,
                                            decltype(jp2k_io_callbacks::seek) seek, void* handle);
jp2k_io_callbacks* jp2k_io_callbacks_stdio(FILE* file);
inline void jp2k_io_callbacks_free(jp2k_io_callbacks* callbacks) { jp2k_free(callbacks); }
inline void jp2k_io_callbacks_release(jp2k_io_callbacks* callbacks) { jp2k_free(callbacks); }

// ---- Records that both directions exchange with their callers ----

// The bits of a mode word. With neither, one image holds the whole picture and its channels are the
// components.
enum jp2k_mode : int32_t {
  JP2K_MODE_COMPOSITE = 0,
  JP2K_MODE_COMPONENT = 1,  // one single-channel image for each component
  JP2K_MODE_TILE = 2,       // one tile for each call, in images of a tile's size
};

// The reference grid, as the SIZ marker segment gives it.
struct jp2k_size_params {
  int32_t xsize = 0;  // right and bottom edge of the image area
  int32_t ysize = 0;
  int32_t xosize = 0;  // left and top edge of the image area
  int32_t yosize = 0;
  int32_t xtsize = 0;  // size of a tile
  int32_t ytsize = 0;
  int32_t xtosize = 0;  // origin of the tile grid
  int32_t ytosize = 0;
  int32_t csize = 0;  // components
  int32_t nxtiles = 0;
  int32_t nytiles = 0;

  bool operator==(const jp2k_size_params&) const = default;
};

struct jp2k_params {
  int32_t enablemct = 0;  // the first three components are transformed together
  int32_t wavemode = 0;   // 0: irreversible, 9/7; otherwise reversible, 5/3
  uint8_t cstyle = 0;     // bit 0 precincts given, bit 1 SOP, bit 2 EPH
  uint8_t prgorder = 0;   // 0 LRCP, 1 RLCP, 2 RPCL, 3 PCRL, 4 CPRL
  int32_t nilrates = 0;   // decoder: the layers; encoder: the entries of `ilrates`, one less than the layers
  double* ilrates = nullptr;  // encoder only: the rates of the intermediate layers
};

constexpr uint8_t JP2K_DEPTH_SIGNED = 0x80;

struct jp2k_comp_params {
  uint8_t depth = 0;  // precision - 1, with JP2K_DEPTH_SIGNED; the encoder takes 255 as "like the image"
  uint8_t xstep = 0;  // sub-sampling on the reference grid
  uint8_t ystep = 0;
  uint8_t maxlvls = 0;   // decomposition levels
  uint16_t cbwexpn = 0;  // a code block is 2^cbwexpn x 2^cbhexpn samples
  uint16_t cbhexpn = 0;
  uint8_t cbstyle = 0;    // the code-block style bits of Table A.19
  uint16_t prcwexpn = 0;  // precinct exponents; 15 is the largest
  uint16_t prchexpn = 0;
  uint8_t ngbits = 0;  // guard bits
};

struct jp2k_box {
  int32_t type = 0;  // the four characters, big-endian
  int32_t size = 0;  // of the payload, without the header
  uint8_t* data = nullptr;
};

// ---- Decoding ----
//
// The decoder keeps no samples between calls: whatever needs the input reads it again from position 0, so the
// medium must be seekable. Settings may change at any time and hold from the next call on.
//
// In TILE mode a call holds the tile-parts of its tile alone, wherever they stand, and from position 0 on it
// only moves forward, but for a last tile-part without a length, after which it steps back to the EOC marker
// that it has read past. A medium that can go back to its start alone serves it. Decoding the whole picture
// also looks ahead, once in a call, where a tile has several tile-parts or their count is missing; where the
// medium cannot go back from there, such tiles wait for the end of the code stream instead.

struct jp2k_decoder;

// Copies the callbacks and reads nothing yet. Without memory it stores null.
int32_t jp2k_decode_init(jp2k_decoder** decoder, const jp2k_io_callbacks* callbacks);
void jp2k_decode_free(jp2k_decoder* decoder);

int32_t jp2k_decode_set_mode(jp2k_decoder* decoder, int32_t mode);

// Only the first `layers` quality layers are decoded.
void jp2k_decode_set_maxlyrs(jp2k_decoder* decoder, int32_t layers);

// Only resolutions 0 to `levels` + 1 are decoded. The picture keeps its full size and loses detail.
void jp2k_decode_set_maxlvls(jp2k_decoder* decoder, int32_t levels);

// Only the first `packets` packets of a call are decoded, counted over all tiles; negative for all.
void jp2k_decode_set_maxpkts(jp2k_decoder* decoder, int32_t packets);

// Limits the coded bytes to `rate` times the uncompressed size, or to `bytes` when the rate is negative. The
// tiles' shares are known only once a pass has reached the end of the code stream, so the call that finds
// them is not itself limited.
void jp2k_decode_set_rate(jp2k_decoder* decoder, double rate, int32_t bytes);

// The getters fill `out`, or a new record when it is null. The main header gives the size and each
// component's depth and steps; all else describes the tile decoded last and reads 0 before the first
// jp2k_decode.
jp2k_size_params* jp2k_decode_size(jp2k_size_params* out, jp2k_decoder* decoder);
jp2k_params* jp2k_decode_params(jp2k_params* out, jp2k_decoder* decoder);
jp2k_comp_params* jp2k_decode_comp_params(jp2k_comp_params* out, jp2k_decoder* decoder, int32_t index);

// Describes, without data, the image that the current mode needs for component `index` (COMPOSITE: for all).
// Fills `header`, or a new one when it is null.
pxcr_image* jp2k_decode_comp_size(pxcr_image* header, jp2k_decoder* decoder, int32_t index);

// The way to samples that may be held for moments only, such as those in a garbage-collected heap. `lend`
// calls use(image number `index` with its data, job) and returns its result, or false when it cannot. The
// decoder does not touch its medium meanwhile.
struct jp2k_image_lender {
  void* handle = nullptr;
  bool (*lend)(void* handle, int32_t index, bool (*use)(const pxcr_image* image, void* job),
               void* job) = nullptr;
};

// Decodes the picture, or in TILE mode tile number `tile`, and returns the array of images. An empty slot
// gets a new image, and an empty span a new array; both are then the caller's. With a lender, the images are
// headers that need no data.
//
// A stream that is damaged or breaks off still succeeds once a tile has been reconstructed, from as much of
// it as there is; the samples of tiles that were never reached stay as they were. But a packet that cannot be
// decoded while its tile-part holds more data fails the decode, and the caller's images keep what was
// decoded. So does a packet that holds a marker, which bit stuffing keeps out of packets, where the packets
// after it do not read or no marker follows its tile-part.
pxcr_image** jp2k_decode(std::span<pxcr_image*> images, jp2k_decoder* decoder, int32_t tile,
                         const jp2k_image_lender* lender = nullptr);

// The boxes of a JP2 file in file order, one for each call; null after the last, then the first again. They
// stay the decoder's.
const jp2k_box* jp2k_decode_box_next(jp2k_decoder* decoder);

// The whole picture in a new image.
pxcr_image* jp2k_decode_file(FILE* file);

// ---- Encoding ----
//
// Set the options and add the boxes, then give the picture in one call, or in TILE mode one call for each
// tile. The setters check next to nothing: options that do not fit together fail the first jp2k_encode. The
// medium must be seekable, and the file starts at its position 0.

struct jp2k_encoder;

constexpr uint8_t JP2K_DEPTH_OF_IMAGE = 255;

// Boxes of these types are not boxes: their data replaces all that comes before, or after, the code stream.
constexpr int32_t JP2_HEADER_GROUP = 0x7FFFFFFE;
constexpr int32_t JP2_TRAILER_GROUP = 0x7FFFFFFF;

// Copies the callbacks and writes nothing yet. Without memory it stores null. Freeing writes nothing either.
int32_t jp2k_encode_init(jp2k_encoder** encoder, const jp2k_io_callbacks* callbacks);
void jp2k_encode_free(jp2k_encoder* encoder);

int32_t jp2k_encode_set_mode(jp2k_encoder* encoder, int32_t mode);

// Limits the file to `rate` times the uncompressed size or, without a rate above 0, to `bytes` above 0.
int32_t jp2k_encode_rate(jp2k_encoder* encoder, double rate, int32_t bytes);

// Sizes of 0 and origins of -1 are derived from the first image. Without effect after the first jp2k_encode.
int32_t jp2k_encode_size(jp2k_encoder* encoder, const jp2k_size_params* size);

// `ilrates`, from jp2k_malloc, becomes the encoder's. In a record from the getter it stays the encoder's, and
// lives until it is replaced.
int32_t jp2k_encode_params(jp2k_encoder* encoder, const jp2k_params* params);
jp2k_params* jp2k_encode_get_params(jp2k_params* out, const jp2k_encoder* encoder);

// Index -1 stands for the defaults; any other must be below `csize`. Between tiles all parameters may change
// except for depth and steps, but SOP and EPH markers end with the first change.
int32_t jp2k_encode_comp_params(jp2k_encoder* encoder, const jp2k_comp_params* params, int32_t index);
jp2k_comp_params* jp2k_encode_get_comp_params(jp2k_comp_params* out, const jp2k_encoder* encoder,
                                              int32_t index);

// Copies the box. Fails after the first jp2k_encode.
int32_t jp2k_encode_box(jp2k_encoder* encoder, const jp2k_box* box);

// Encodes the picture, or in TILE mode tile number `tile`, which then lies at the top left of the images. The
// last tile that has samples ends the file, and every call after that fails. A tile that is refused for its
// images can be given again. With a lender, the images are headers that need no data.
int32_t jp2k_encode(jp2k_encoder* encoder, std::span<const pxcr_image* const> images, int32_t tile,
                    const jp2k_image_lender* lender = nullptr);

// The whole image, losslessly, from the start of the file.
int32_t jp2k_encode_file(FILE* file, const pxcr_image* image);
