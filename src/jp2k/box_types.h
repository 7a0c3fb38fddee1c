// The boxes of a JP2 file (ISO/IEC 15444-1 Annex I): their types, and the constants of their layout.
#pragma once

#include <cstdint>

constexpr uint32_t jp2_four_characters(const char (&text)[5]) {
  return text[0] << 24 | text[1] << 16 | text[2] << 8 | text[3];
}

enum jp2_box_type : uint32_t {
  JP2_BOX_JP = jp2_four_characters("jP  "),
  JP2_BOX_FTYP = jp2_four_characters("ftyp"),
  JP2_BOX_JP2H = jp2_four_characters("jp2h"),
  JP2_BOX_IHDR = jp2_four_characters("ihdr"),
  JP2_BOX_BPCC = jp2_four_characters("bpcc"),
  JP2_BOX_COLR = jp2_four_characters("colr"),
  JP2_BOX_PCLR = jp2_four_characters("pclr"),
  JP2_BOX_CMAP = jp2_four_characters("cmap"),
  JP2_BOX_CDEF = jp2_four_characters("cdef"),
  JP2_BOX_RES = jp2_four_characters("res "),
  JP2_BOX_RESC = jp2_four_characters("resc"),
  JP2_BOX_RESD = jp2_four_characters("resd"),
  JP2_BOX_JP2C = jp2_four_characters("jp2c"),
  JP2_BOX_JP2I = jp2_four_characters("jp2i"),
  JP2_BOX_XML = jp2_four_characters("xml "),
  JP2_BOX_UUID = jp2_four_characters("uuid"),
  JP2_BOX_UINF = jp2_four_characters("uinf"),
  JP2_BOX_ULST = jp2_four_characters("ulst"),
  JP2_BOX_URL = jp2_four_characters("url "),
};

constexpr int32_t JP2_BOX_HEADER_SIZE = 8;      // a length, then the type
constexpr uint32_t JP2_SIGNATURE = 0x0D0A870A;  // the payload of the first box

enum jp2_colour_method : uint8_t { JP2_COLOUR_ENUMERATED = 1, JP2_COLOUR_ICC = 2 };
