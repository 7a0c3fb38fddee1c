// The walk over the boxes of a JP2 file, before and after its code stream. The picture's geometry comes from
// the code stream alone, so the boxes are only checked and, on request, collected.
#pragma once

#include <cstdint>

#include "jp2k/decode/box_record.h"
#include "jp2k/jp2k.h"
#include "jp2k/list.h"
#include "jp2k/stream.h"

struct jp2k_listed_box {
  jp2k_box box;
  heap_array<uint8_t> payload{};  // what box.data points to
};

using jp2k_box_list = jpc_list<jp2k_listed_box>;

struct jp2_box_reader {
  jpc_stream* stream = nullptr;
  jp2k_box_list* list = nullptr;  // receives every box that is read, unless null
  bool is_jp2 = false;
  int64_t code_stream_end = -1;  // known only while collecting, and only when the 'jp2c' box has a length
  bool failed = false;           // memory ran out or the medium would not rewind: no fault of the file
};

// False at the end of the boxes and on any failure. Of a superbox and of 'jp2c' only the header is read.
bool jp2_box_read(jp2_box_reader& reader, jp2_box_record& box);

// From position 0 to the first byte of the code stream; whatever lacks the JP2 signature is taken for a raw
// one. 0 or -1.
int jp2_read_header(jp2_box_reader& reader);

// `at_eoc` says that the stream stands just after the code stream's last marker.
void jp2_read_trailing_boxes(jp2_box_reader& reader, bool at_eoc);
