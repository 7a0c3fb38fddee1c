/*
 * Drives the stream layer over growing memory, fixed memory, a temporary file and user callbacks,
 * and expects the same results wherever the medium allows them. The tests mix buffered writes,
 * seeks, pushed-back bytes and reads past the end, since each of these has to keep the buffer and
 * the position in step. Errors are expected to stick to a stream, so several tests look for them
 * once, after a flush or a rewind, instead of after each call.
 */
#include "jp2k/stream.h"

#include <numeric>

#include "jp2k/jp2k.h"
#include "support/checks.h"
#include "support/memory_stream.h"

namespace {

byte_string counting_bytes(int count) {
  byte_string bytes(count);
  // The count wraps at 256, so the byte at offset 300 is 44.
  std::iota(bytes.begin(), bytes.end(), 0);
  return bytes;
}

// The table of callbacks ends with this call, but `medium` is used by the stream and has to
// outlive it. Callers therefore declare the medium first.
jpc_stream_ptr open_over(memory_stream& medium, const char* mode) {
  const jp2k_io_callbacks callbacks{&medium, memory_stream::read, memory_stream::write, memory_stream::seek};
  return jpc_stream_cbopen(mode, &callbacks);
}

TEST(Stream, EveryBackEndReadsBackWhatWasWrittenAndPatched) {
  memory_stream medium;
  const jpc_stream_ptr streams[] = {jpc_stream_memopen(nullptr, 0), jpc_stream_tmpopen(),
                                    open_over(medium, "w+b")};
  const byte_string payload = counting_bytes(20000);
  for (const jpc_stream_ptr& owner : streams) {
    jpc_stream* stream = owner.get();
    ASSERT_TRUE(stream);
    EXPECT_EQ(jpc_stream_puts(stream, "one\nLLLL"), 0);
    EXPECT_EQ(jpc_stream_tell(stream), 8);
    EXPECT_EQ(jpc_stream_write(stream, payload.data(), 20000), 20000);
    EXPECT_EQ(jpc_stream_patch_length(stream, 2, 2), 0);
    EXPECT_EQ(jpc_stream_length(stream), 20008);
    // The stream over callbacks reports that it is not seekable, yet the rewind and the seek below
    // must work on it too.
    EXPECT_EQ(jpc_stream_is_seekable(stream), &owner != &streams[2]);

    ASSERT_EQ(jpc_stream_rewind(stream), 0);
    char line[9];
    EXPECT_STREQ(jpc_stream_gets(stream, line, sizeof line), "one\n");
    EXPECT_EQ(jpc_stream_seek(stream, 2, JPC_SEEK_CURRENT), 6);  // not from the end of the buffer
    // The two bytes at offset 6 hold the length from there to the end, 20008 - 6 = 20006, high
    // byte first. The skip then steps over the low byte to the payload.
    EXPECT_EQ(jpc_stream_getc(stream), 20006 >> 8);
    EXPECT_EQ(jpc_stream_skip(stream, 1), 1);

    memory_stream copy;
    const jpc_stream_ptr destination = open_over(copy, "w");
    EXPECT_EQ(jpc_stream_copy(destination.get(), stream, 20000), 0);
    EXPECT_EQ(jpc_stream_flush(destination.get()), 0);
    EXPECT_EQ(copy.bytes, payload);
    EXPECT_EQ(jpc_stream_copy(destination.get(), stream, 1), -1);
  }
}

TEST(Stream, ShortReadsAreNotTheEndAndASeekForgetsTheEnd) {
  memory_stream medium{counting_bytes(600), 7};
  const jpc_stream_ptr stream = open_over(medium, "rb");
  // Nothing has been read yet, so there is no room to push a byte back.
  EXPECT_EQ(jpc_stream_ungetc(stream.get(), 9), -1);
  byte_string bytes(700);
  EXPECT_EQ(jpc_stream_read(stream.get(), bytes.data(), 700), 600);
  bytes.resize(600);
  EXPECT_EQ(bytes, medium.bytes);
  EXPECT_EQ(jpc_stream_getc(stream.get()), -1);
  EXPECT_EQ(jpc_stream_seek(stream.get(), 5, JPC_SEEK_START), 5);
  EXPECT_EQ(jpc_stream_getc(stream.get()), 5);
  EXPECT_EQ(jpc_stream_ungetc(stream.get(), 9), 0);
  // Pushing back moves the position from 6 to 5, and the next read gives the pushed 9 instead of
  // the 5 stored there.
  EXPECT_EQ(jpc_stream_tell(stream.get()), 5);
  EXPECT_EQ(jpc_stream_getc(stream.get()), 9);
}

TEST(Stream, AFailedMediumStaysFailed) {
  int calls = 0;
  // Each read returns a lower negative number. A count of -1 at the end thus proves that the
  // medium was asked once, although the rewind could succeed in between.
  const jp2k_io_callbacks callbacks{
      &calls, [](void*, int32_t, int32_t, void* count) { return --*static_cast<int*>(count); }, nullptr,
      [](void*, int32_t, int32_t) { return 0; }};
  const jpc_stream_ptr input = jpc_stream_cbopen("rb", &callbacks);
  EXPECT_EQ(jpc_stream_getc(input.get()), -1);
  jpc_stream_rewind(input.get());
  EXPECT_EQ(jpc_stream_getc(input.get()), -1);
  EXPECT_EQ(calls, -1);

  byte_string fixed(100);
  const jpc_stream_ptr output = jpc_stream_memopen(fixed.data(), 100);
  // The first 100 bytes still arrive. The flush reports the loss of the other 50, and later writes
  // fail as well.
  jpc_stream_write(output.get(), counting_bytes(150).data(), 150);
  EXPECT_EQ(jpc_stream_flush(output.get()), -1);
  EXPECT_EQ(jpc_stream_putc(output.get(), 0), -1);
  EXPECT_EQ(fixed, counting_bytes(100));
}

TEST(Stream, MemoryFillsAGapWithZerosOrFailsCleanly) {
  fail_each_allocation([] {
    const jpc_stream_ptr stream = jpc_stream_memopen(nullptr, 0);
    if (!stream) return false;
    jpc_stream_seek(stream.get(), 3000, JPC_SEEK_START);
    // 50 bytes are asked for from offset 118 of 120, so two are written.
    jpc_stream_write_buffered(stream.get(), counting_bytes(120), 118, 50);
    // The results of the seek and the write are not looked at, because a failure in either is
    // still visible here.
    if (jpc_stream_rewind(stream.get()) < 0 || jpc_stream_failed(stream.get())) return false;
    // The ones in `bytes` make sure that the zeros of the gap come from the stream.
    byte_string expected(3000), bytes(3002, 1);
    expected.insert(expected.end(), {118, 119});
    EXPECT_EQ(jpc_stream_read(stream.get(), bytes.data(), 3002), 3002);
    EXPECT_EQ(bytes, expected);
    EXPECT_EQ(jpc_stream_getc(stream.get()), -1);
    return true;
  });
}

}  // namespace
