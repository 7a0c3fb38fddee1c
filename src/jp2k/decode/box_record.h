// One box of a JP2 file, with the fields of the five kinds whose contents the codec understands.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <variant>

#include "jp2k/box_types.h"
#include "jp2k/byte_reader.h"
#include "jp2k/stream.h"

struct jp2_signature_fields {
  uint32_t signature = 0;
};

struct jp2_ftyp_fields {
  uint32_t brand = 0;
  uint32_t minor_version = 0;
  uint32_t code_count = 0;
  std::array<uint32_t, 32> compatibility_codes{};
};

struct jp2_ihdr_fields {
  uint32_t height = 0;
  uint32_t width = 0;
  uint16_t component_count = 0;
  uint8_t depth = 0;
  uint8_t compression = 0;
  uint8_t colour_space_unknown = 0;
  uint8_t intellectual_property = 0;
};

// Here and below, a span points into the payload that was parsed.
struct jp2_bpcc_fields {
  std::span<const uint8_t> depths{};
};

struct jp2_colr_fields {
  uint8_t method = 0;
  uint8_t precedence = 0;
  uint8_t approximation = 0;
  uint32_t colour_space = 0;           // JP2_COLOUR_ENUMERATED
  std::span<const uint8_t> profile{};  // JP2_COLOUR_ICC
};

using jp2_box_fields = std::variant<std::monostate, jp2_signature_fields, jp2_ftyp_fields, jp2_ihdr_fields,
                                    jp2_bpcc_fields, jp2_colr_fields>;

enum jp2_box_flags : int32_t {
  JP2_BOX_SUPER = 1,      // its contents are read as the boxes that follow its header
  JP2_BOX_NOPAYLOAD = 2,  // its contents are the code stream
};

struct jp2_box_kind {
  uint32_t type;
  const char* name;
  int32_t flags = 0;
  // Leaves `overrun` set in the reader when the payload is not what the kind requires.
  jp2_box_fields (*parse)(jpc_byte_reader& payload) = nullptr;
};

// The "Unknown" kind for a type that is not in the table.
const jp2_box_kind& jp2_box_kind_lookup(uint32_t type);

struct jp2_box_record {
  const jp2_box_kind* kind = nullptr;
  uint32_t type = 0;
  int64_t content_length = -1;  // without the header; -1 when the box runs to the end of the data
  jp2_box_fields fields{};
  heap_array<uint8_t> payload{};  // of a box that was read and is not in a box list
};

inline jp2_box_record jp2_box_create(uint32_t type) { return {&jp2_box_kind_lookup(type), type}; }

// Writes the header and then, for a kind without flags, the fields, from which it also takes the length.
// 0 or -1.
int jp2_box_write(jp2_box_record& box, jpc_stream* stream);

// An entry of a channel-definition box.
struct jp2_channel_definition {
  uint16_t channel = 0;
  uint16_t type = 0;
  uint16_t association = 0;
};

// Null when the channel has none.
const jp2_channel_definition* jp2_cdef_find(std::span<const jp2_channel_definition> definitions,
                                            uint16_t channel);
