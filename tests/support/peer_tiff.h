// libtiff's fax codecs, through TIFF files in memory that hold one strip. Failures throw.
//
// libtiff has MH, MR with a K of 2 or 4, and G4, with or without fill and in both bit orders, all without
// RTC; and MH without EOLs in rows aligned to bytes.
#pragma once

#include "support/fax_pages.h"

byte_string tiff_encode(const bilevel_page& page, fax_format format);

// Into a raster of the file's size. Whatever libtiff warns about is a failure.
void tiff_decode(byte_string& raster, const byte_string& file);

// The coded page within a file, and a file around a coded page.
byte_string tiff_raw_strip(const byte_string& file);
byte_string tiff_around(const byte_string& strip, int32_t width, int32_t height, fax_format format);
