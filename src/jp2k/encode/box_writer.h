// The boxes around the code stream (T.800 Annex I): those that the caller adds, and defaults for the rest.
#pragma once

#include <array>
#include <cstdint>

#include "jp2k/encode/picture.h"
#include "jp2k/stream.h"

enum jp2_box_slot {
  JP2_SLOT_JP,
  JP2_SLOT_FTYP,
  JP2_SLOT_JP2H,
  JP2_SLOT_IHDR,
  JP2_SLOT_BPCC,
  JP2_SLOT_COLR,
  JP2_SLOT_PCLR,
  JP2_SLOT_CMAP,
  JP2_SLOT_CDEF,
  JP2_SLOT_RES,
  JP2_SLOT_RESC,
  JP2_SLOT_RESD,
  JP2_SLOT_JP2C,
  JP2_SLOT_JP2I,
  JP2_SLOT_XML,
  JP2_SLOT_UUID,
  JP2_SLOT_UINF,
  JP2_SLOT_ULST,
  JP2_SLOT_URL,
  JP2_SLOT_HEADER,   // all that comes before the code stream
  JP2_SLOT_TRAILER,  // all that comes after it
  JP2_SLOT_OTHER,
  JP2_SLOT_COUNT,
};

// A slot is null, or holds whole boxes, headers included, as they will stand in the file.
using jp2_box_collection = std::array<heap_array<uint8_t>, JP2_SLOT_COUNT>;

// False for a box without its data, or when memory runs out.
bool jp2_box_collection_add(jp2_box_collection& boxes, const jp2k_box& box);

// Turns the collection into its header and trailer parts. Returns their bytes, or -1 when memory runs out.
int64_t jp2_box_collection_assemble(jp2_box_collection& boxes, const jp2k_picture& picture);

// Both return 0 or -1. The header starts the stream; the trailer ends it, and flushes it.
int jp2_write_header(const jp2_box_collection& boxes, jpc_stream* out);
int jp2_write_trailer(const jp2_box_collection& boxes, jpc_stream* out);
