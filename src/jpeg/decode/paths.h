// The decoding paths. Each is called with the scan header read and the window on the coded data, and leaves
// the window anywhere up to the marker that ends the scan. False means that the frame gives no image.
#pragma once

#include "jpeg/decode/decoder.h"

// Sequential DCT frames of 8 and 12 bits.
bool jpeg_dec_sequential_scan(jpeg_decoder& decoder);

bool jpeg_dec_progressive_scan(jpeg_decoder& decoder);
// After the last scan: turns the coefficients into the image.
bool jpeg_dec_progressive_finish(jpeg_decoder& decoder);

bool jpeg_dec_lossless_scan(jpeg_decoder& decoder);
bool jpeg_dec_ls_decode(jpeg_decoder& decoder);
// After the last scan of a lossless or JPEG-LS frame: converts the samples to the requested format.
bool jpeg_dec_lossless_finish(jpeg_decoder& decoder);

// Reads an LSE segment, from its length field on. False for one that cannot be used.
bool jpeg_dec_read_lse(jpeg_decoder& decoder);
