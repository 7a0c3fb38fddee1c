// The buffer between the codec and its callbacks: an input window for the decoder, pending output for the
// encoder.
//
// The input never runs dry. At the end of the data every fill yields an EOI marker, so each search for a
// marker ends and no reader needs an error path of its own.
#pragma once

#include <cstdint>
#include <cstdio>

#include "jpeg/jpeg.h"

// The input window is a carry area, for an unread tail that must stay contiguous with the next chunk, then
// the read area, then a few bytes that a reader may look at but never use.
constexpr int32_t JPEG_STREAM_CARRY = 512;
constexpr int32_t JPEG_STREAM_CHUNK = 131072;
constexpr int32_t JPEG_STREAM_WINDOW = JPEG_STREAM_CARRY + JPEG_STREAM_CHUNK + 4;

struct jpeg_stream_buf {
  int32_t end = 0;       // input: one past the last valid byte; output: the capacity
  int32_t pos = 0;       // input: the next byte to read; output: the bytes pending
  int64_t total = 0;     // input: the bytes that the callback has delivered
  int32_t fake_eoi = 0;  // input: the bytes of made-up EOI markers so far
  uint8_t* buf = nullptr;
  const jpeg_stream_ops* ops = nullptr;
};

// Overwrites the read area with the next chunk, however short, and points `pos` at it.
void jpeg_stream_fill(jpeg_stream_buf& stream);

// Fills until `count` unread bytes, at most JPEG_STREAM_CARRY, lie together at `pos`.
void jpeg_stream_gather(jpeg_stream_buf& stream, int32_t count);

// The bytes of the caller's data that the window still holds; negative once made-up ones have been read.
inline int32_t jpeg_stream_unread(const jpeg_stream_buf& stream) {
  return stream.end - stream.fake_eoi - stream.pos;
}

// Offers the pending bytes to the callback once; what it leaves moves to the front. False when it took none
// of them, or answered with a count that cannot be.
bool jpeg_stream_flush(jpeg_stream_buf& stream);

// fread, fwrite and fseek as callbacks whose handle is a FILE.
int32_t jpeg_stdio_read(void* buffer, int32_t size, int32_t count, void* file);
int32_t jpeg_stdio_write(const void* buffer, int32_t size, int32_t count, void* file);
int32_t jpeg_stdio_seek(void* file, int32_t offset, int32_t origin);
