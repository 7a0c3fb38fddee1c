// The fax codecs: Group 3 (ITU-T T.4, MH and MR) and Group 4 (ITU-T T.6, MMR) pages as bare bit streams.
//
// A raster row is one bit a pixel, the first pixel in the most significant bit and 1 for black, in
// fax_bytes_per_row(width) bytes; the rows of a page follow one another.
//
// A row call returns the coded bytes that it took or gave, by which the caller advances for the next. It is
// refused, with -1 and without effect, when a span is null or has no room for the row.
#pragma once

#include <cstdint>
#include <span>

using fax_options = uint32_t;

// G4 reads only the bit order.
constexpr fax_options FAX_OPT_1D = 0x01;          // MH; else MR, with a tag bit before each row
constexpr fax_options FAX_OPT_NO_RTC = 0x04;      // the row count ends the page
constexpr fax_options FAX_OPT_NO_EOL = 0x08;      // rows have no EOL, so the width cannot be measured
constexpr fax_options FAX_OPT_EOL_FILL = 0x10;    // each row's EOL ends on a byte boundary
constexpr fax_options FAX_OPT_ALIGN_BYTE = 0x20;  // one-dimensional rows are padded to 8 bits
constexpr fax_options FAX_OPT_ALIGN_WORD = 0x40;  // ... or, failing that option, to 16
constexpr fax_options FAX_OPT_LSB_FIRST = 0x80;   // the order of the bits in a coded byte

constexpr int32_t FAX_FAILED = -1;

// Leaves room to add a code's run to a position in 32 bits.
constexpr int32_t FAX_MAX_WIDTH = 1 << 30;

constexpr bool fax_width_is_valid(int32_t width) { return width > 0 && width <= FAX_MAX_WIDTH; }
constexpr int32_t fax_bytes_per_row(int32_t width) { return width / 8 + (width % 8 != 0); }

// The most that an encoder's row call or fini writes. No code spends more than eight bits on each pixel that
// it covers; the rest is for the framing and the empty runs at either end, or for RTC.
constexpr int32_t fax_max_out_bytes(int32_t width) { return width + 16; }

using fax_source = std::span<const uint8_t>;
using fax_destination = std::span<uint8_t>;

struct g3fax_dec_state;
struct g3fax_enc_state;
struct g4fax_dec_state;
struct g4fax_enc_state;

// An init returns null for a bad size or when memory runs out. A fini frees the state whatever it returns.

// Decoders. `src` runs to the end of the coded page, and a row's count includes up to four bytes that the
// state reads ahead. Rows are asked for until a call returns -1, as does the one after the last row, which
// looks for the end-of-page code. Fini then gives the size of the raster, or -1 if the page failed.

// The width is measured from the first row unless FAX_OPT_NO_EOL. With FAX_OPT_NO_RTC the call that decodes
// the last row already returns -1.
g3fax_dec_state* g3fax_decoder_init(int32_t width, int32_t height, fax_options options);
int32_t g3fax_decode_line(fax_destination dst, fax_source src, g3fax_dec_state* state);
int32_t g3fax_decoder_fini(g3fax_dec_state* state);
int32_t g3fax_decode(fax_destination dst, fax_source src, int32_t width, int32_t height, fax_options options);

// After an early EOFB or an error, the calls take and write nothing until the row count is used up.
g4fax_dec_state* g4fax_decoder_init(int32_t width, int32_t height, fax_options options);
int32_t g4fax_decode_line(fax_destination dst, fax_source src, g4fax_dec_state* state);
int32_t g4fax_decoder_fini(g4fax_dec_state* state);
int32_t g4fax_decode(fax_destination dst, fax_source src, int32_t width, int32_t height, fax_options options);

// Encoders. A row call writes whole bytes and keeps up to seven bits for the next. Fini writes those and the
// end-of-page code, and returns their bytes; the whole-page call returns the length of the page.

// In MR every k-th row is one-dimensional; with k of 0 or less only the first is.
g3fax_enc_state* g3fax_encoder_init(int32_t width, int32_t height, int32_t k, fax_options options);
int32_t g3fax_encode_line(fax_destination dst, fax_source src, g3fax_enc_state* state);
int32_t g3fax_encoder_fini(fax_destination dst, g3fax_enc_state* state);
int32_t g3fax_encode(fax_destination dst, fax_source src, int32_t width, int32_t height, int32_t k,
                     fax_options options);

g4fax_enc_state* g4fax_encoder_init(int32_t width, int32_t height, fax_options options);
int32_t g4fax_encode_line(fax_destination dst, fax_source src, g4fax_enc_state* state);
int32_t g4fax_encoder_fini(fax_destination dst, g4fax_enc_state* state);
int32_t g4fax_encode(fax_destination dst, fax_source src, int32_t width, int32_t height, fax_options options);

inline const char* g3fax_get_version() { return "g3fax:0100:20040506:win32"; }
inline const char* g4fax_get_version() { return "g4fax:0100:20040506:win32"; }
