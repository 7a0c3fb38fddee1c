// The coded data of one scan, kept so that it can be decoded more than once.
#pragma once

#include <cstdint>

#include "imaging/imaging.h"
#include "jpeg/stream.h"

struct jpegls_kept_scan {
  heap_array<uint8_t> window;  // room for a carry area, then the data, then the fills at its end
  int32_t size = 0;            // of the data
  jpeg_stream_ops ops{};       // that give nothing more, so an EOI follows the data
};

// Takes the data from the stream's position up to the marker that ends the scan, restart markers included;
// the stream then stands on that marker. False without memory, or when there are more than `most` bytes.
bool jpegls_keep_scan(jpegls_kept_scan& kept, jpeg_stream_buf& stream, int64_t most);

// A stream over the kept data, from its start. The data stays the kept scan's.
jpeg_stream_buf jpegls_kept_stream(jpegls_kept_scan& kept);
