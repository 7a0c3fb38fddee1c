/*
 * Builds JP2 files box by box around a code stream from OpenJPEG's encoder, then checks which
 * boxes the decoder lists, which broken files it refuses, and that boxes are written back byte for
 * byte. The fixture holds the parts of a correct file head, and each test joins them to its own
 * good or bad tail.
 */
#include "code_streams.h"
#include "jp2k/decode/box_reader.h"

namespace {

byte_string text(const std::string& characters) { return {characters.begin(), characters.end()}; }

// A stated length counts the 8 bytes of header too. Two values are special: 0 means up to the end
// of the file, and 1 means that the contents begin with the true length in 8 bytes.
byte_string box(const std::string& type, const byte_string& contents, int64_t stated_length = -1) {
  return big_endian(stated_length < 0 ? 8 + contents.size() : stated_length, 4) + text(type) + contents;
}

// Each box as its type and the length of its payload.
std::string listing(const jp2k_source& source) {
  std::string list;
  while (const jp2k_box* next = jp2k_decode_box_next(source.decoder)) {
    for (const uint8_t character : big_endian(next->type, 4)) list += static_cast<char>(character);
    list += std::to_string(next->size) + " ";
  }
  return list;
}

class Jp2kBoxes : public testing::Test {
 protected:
  const pxcr_image_ptr picture = photograph_piece(PXCR_TYPE_U8, 1, 9, 7);
  const byte_string code = opj_compress(picture.get(), "-n 2");
  const byte_string signature = box("jP  ", big_endian(JP2_SIGNATURE, 4));
  const byte_string file_type = box("ftyp", text("jp2 ") + byte_string(4) + text("jp2 "));
  // The header gives the height 7 before the width 9. Its depth of 255 says that the depths stand
  // in bpcc, where 7 means 8 bits.
  const byte_string descriptions = box("ihdr", {0, 0, 0, 7, 0, 0, 0, 9, 0, 1, 255, 7, 0, 0}) +
                                   box("bpcc", {7}) + box("colr", {1, 0, 0, 0, 0, 0, 17}) +
                                   box("colr", {2, 0, 0, 'I', 'C', 'C'});
  const byte_string head = signature + file_type + box("jp2h", descriptions);
};

TEST_F(Jp2kBoxes, AreListedInFileOrderAroundTheCodeStream) {
  code_stream open_ended(code);
  open_ended.parts[0].stated_length = 0;
  const byte_string xml = box("xml ", text("<a/>"));
  // The xml box must be found whether jp2c states its length, states 0, or has three bytes after
  // its code stream. A last box that is cut short, or whose length of 5 is less than its own
  // header, ends the list but does not fail the decode.
  const std::pair<byte_string, std::string> tails[] = {
      {box("jp2c", code) + xml, "jp2c0 xml 4 "},
      {box("jp2c", code, 0) + xml, "jp2c0 xml 4 "},
      {box("jp2c", open_ended.bytes(), 0) + xml, "jp2c0 xml 4 "},
      {box("jp2c", code + byte_string(3)) + xml, "jp2c0 xml 4 "},
      {box("what", big_endian(40, 8) + byte_string(24), 1) + box("jp2c", code) + box("last", xml, 0),
       "what24 jp2c0 last12 "},
      {box("jp2c", code) + box("xml ", text("cut"), 0x7FFFFFF0), "jp2c0 "},
      {box("jp2c", code) + box("tiny", {}, 5) + xml, "jp2c0 "},
  };
  for (const auto& [tail, expected] : tails) {
    const jp2k_source source(head + tail);
    // The second round shows that neither the listing nor the decode uses up the source.
    for (int round = 0; round < 2; ++round) {
      EXPECT_EQ(listing(source), "jP  4 ftyp12 jp2h0 ihdr14 bpcc1 colr7 colr6 " + expected);
      EXPECT_TRUE(same_samples(source.image().get(), picture.get())) << expected;
    }
  }
}

TEST_F(Jp2kBoxes, ThatAreWrongFailTheDecode) {
  const byte_string body = box("jp2c", code);
  // Some of these are wrong by very little: an ihdr of 13 bytes instead of 14, or an extended
  // length of 15 when the headers alone take 16. The length 2^32 + 16 would look like a correct
  // empty box if only its low 32 bits were read.
  const byte_string files[] = {
      box("jP  ", big_endian(JP2_SIGNATURE + 1, 4)) + file_type + body,
      signature + body,
      signature + box("ftyp", text("jp2 ")) + body,
      signature + box("ftyp", byte_string(8 + 33 * 4)) + body,
      head + box("ihdr", byte_string(13)) + body,
      head + box("colr", {1, 0, 0}) + body,
      head + box("free", big_endian(15, 8), 1) + body,
      head + box("free", big_endian(int64_t{1} << 32 | 16, 8), 1) + body,
      head + box("free", body, 0),
      head,
  };
  for (const byte_string& file : files) EXPECT_FALSE(jp2k_source(file).image()) << &file - files;
}

TEST_F(Jp2kBoxes, AreWrittenAsTheyWereRead) {
  // The length of 0 must be written as 0 again, not replaced by the actual size.
  byte_string original = head + box("jp2c", {}, 0), copy(original.size());
  const jpc_stream_ptr in = jpc_stream_memopen(original.data(), original.size());
  const jpc_stream_ptr out = jpc_stream_memopen(copy.data(), copy.size());
  jp2_box_reader reader = {in.get()};
  for (jp2_box_record record; jp2_box_read(reader, record);) EXPECT_EQ(jp2_box_write(record, out.get()), 0);
  // Output may still sit in the stream's buffer, so it is flushed before the comparison.
  jpc_stream_flush(out.get());
  EXPECT_EQ(copy, original);
}

}  // namespace
