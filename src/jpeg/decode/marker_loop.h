// The walk over a stream's markers, in two halves that meet at the first scan header.
#pragma once

#include "jpeg/decode/decoder.h"

// Reads up to and including the first SOS marker, or to the EOI if there is none. False refuses the stream.
bool jpeg_dec_read_header(jpeg_decoder& decoder);

// Goes on from there to the EOI, decoding the scans.
void jpeg_dec_read_scans(jpeg_decoder& decoder);
