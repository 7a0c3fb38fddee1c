/*
 * Codes and decodes fax strips by having libtiff write and read one-strip TIFF files in a
 * memory_stream. Files are written by write_file_with, which differs between coding a raster and
 * wrapping coded data only in the libtiff function it is given. Warnings go to a handler and a
 * counter shared by the whole process, so decoding must not run on several threads at once.
 */
#include "support/peer_tiff.h"

#include <tiffio.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

#include "support/memory_stream.h"

namespace {

using tiff_ptr = std::unique_ptr<TIFF, decltype(&TIFFClose)>;

int warnings = 0;

void require(bool succeeded) {
  if (!succeeded) throw std::runtime_error("libtiff failed");
}

memory_stream& stream_of(thandle_t handle) { return *static_cast<memory_stream*>(handle); }

tiff_ptr open(memory_stream& stream, const char* mode) {
  TIFFSetWarningHandler([](const char*, const char*, va_list) { ++warnings; });
  const auto read = [](thandle_t handle, void* buffer, tmsize_t size) -> tmsize_t {
    return memory_stream::read(buffer, 1, size, handle);
  };
  const auto write = [](thandle_t handle, void* buffer, tmsize_t size) -> tmsize_t {
    return memory_stream::write(buffer, 1, size, handle);
  };
  const auto seek = [](thandle_t handle, toff_t offset, int origin) -> toff_t {
    // An offset from the end becomes an absolute one here. A negative offset arrives as a huge
    // unsigned number, and the sum wraps back: -4 in a file of 100 bytes gives 96.
    if (origin == SEEK_END)
      return memory_stream::seek(handle, stream_of(handle).bytes.size() + offset, SEEK_SET);
    return memory_stream::seek(handle, offset, origin);
  };
  // Nothing to close, as the stream belongs to the caller.
  const auto close = [](thandle_t) { return 0; };
  const auto size = [](thandle_t handle) -> toff_t { return stream_of(handle).bytes.size(); };
  tiff_ptr tiff(TIFFClientOpen("memory", mode, &stream, read, write, seek, close, size, nullptr, nullptr),
                TIFFClose);
  require(tiff != nullptr);
  return tiff;
}

void describe(TIFF* tiff, int32_t width, int32_t height, fax_format format) {
  // TIFFSetField is variadic and converts nothing, so each value must have the type libtiff
  // expects for its tag; the resolution, for one, is passed as a double.
  const auto set = [&](uint32_t tag, auto value) { require(TIFFSetField(tiff, tag, value)); };
  set(TIFFTAG_IMAGEWIDTH, width);
  set(TIFFTAG_IMAGELENGTH, height);
  set(TIFFTAG_ROWSPERSTRIP, height);
  set(TIFFTAG_BITSPERSAMPLE, 1);
  set(TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
  set(TIFFTAG_FILLORDER, format.options & FAX_OPT_LSB_FIRST ? FILLORDER_LSB2MSB : FILLORDER_MSB2LSB);
  if (format.group == 4) {
    set(TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
  } else if (format.options & FAX_OPT_NO_EOL) {
    set(TIFFTAG_COMPRESSION, COMPRESSION_CCITTRLE);
  } else {
    set(TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX3);
    set(TIFFTAG_GROUP3OPTIONS, (format.options & FAX_OPT_1D ? 0 : GROUP3OPT_2DENCODING) |
                                   (format.options & FAX_OPT_EOL_FILL ? GROUP3OPT_FILLBITS : 0));
    // K follows from the resolution, as in T.4 4.2.1.1.
    set(TIFFTAG_YRESOLUTION, format.k == 4 ? 196.0 : 98.0);
  }
}

byte_string write_file_with(decltype(&TIFFWriteRawStrip) write_strip, const byte_string& strip, int32_t width,
                            int32_t height, fax_format format) {
  memory_stream stream;
  {
    // The block ends the TIFF's life before the bytes are taken, since closing it is what writes
    // the directory.
    const tiff_ptr tiff = open(stream, "w");
    describe(tiff.get(), width, height, format);
    // Both functions return the number of bytes taken, or -1 on failure, hence the signed size.
    require(write_strip(tiff.get(), 0, const_cast<uint8_t*>(strip.data()), strip.size()) ==
            std::ssize(strip));
  }
  return std::move(stream.bytes);
}

}  // namespace

byte_string tiff_encode(const bilevel_page& page, fax_format format) {
  return write_file_with(TIFFWriteEncodedStrip, page.raster, page.width, page.height, format);
}

void tiff_decode(byte_string& raster, const byte_string& file) {
  memory_stream stream{file};
  // Cleared before the file is opened, so that warnings about its directory count too. The TIFF is
  // a temporary, closed before the final check.
  warnings = 0;
  require(TIFFReadEncodedStrip(open(stream, "r").get(), 0, raster.data(), raster.size()) ==
          std::ssize(raster));
  require(warnings == 0);
}

byte_string tiff_raw_strip(const byte_string& file) {
  memory_stream stream{file};
  const tiff_ptr tiff = open(stream, "r");
  byte_string strip(TIFFRawStripSize(tiff.get(), 0));
  require(TIFFReadRawStrip(tiff.get(), 0, strip.data(), strip.size()) == std::ssize(strip));
  return strip;
}

byte_string tiff_around(const byte_string& strip, int32_t width, int32_t height, fax_format format) {
  return write_file_with(TIFFWriteRawStrip, strip, width, height, format);
}
