// The bytes around the packets: boxes and headers.
#include <string>

#include "checks.h"

namespace {

using namespace std::string_literals;

// The braces pick the constructor from a list of characters, so zero bytes are kept: 300 becomes
// 00 00 01 2C.
std::string big_endian(uint32_t value) {
  return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
          static_cast<char>(value)};
}

// The length counts its own four bytes and the four of the type, so a payload of one byte gives 9.
std::string box(const std::string& type, const std::string& payload) {
  return big_endian(payload.size() + 8) + type + payload;
}

// The s suffix matters wherever a literal contains \0: without it the string would end at the
// first zero byte.
const std::string signature_and_type = box("jP  ", "\r\n\x87\n") + box("ftyp", "jp2 \0\0\0\0jp2 "s);
// A box length of 0 means that the box runs to the end of the file, which is allowed for the last
// box only.
const std::string open_jp2c = "\0\0\0\0jp2c"s;

int32_t add_box(const jp2k_encoding& encoding, const std::string& type, std::string payload) {
  // The casts to uint8_t keep a signed char from spreading its sign: \xFF taken as -1 would set
  // all the higher bits and spoil the type \x7F\xFF\xFF\xFE used below.
  const jp2k_box record{type[0] << 24 | static_cast<uint8_t>(type[1]) << 16 |
                            static_cast<uint8_t>(type[2]) << 8 | static_cast<uint8_t>(type[3]),
                        static_cast<int32_t>(payload.size()), reinterpret_cast<uint8_t*>(payload.data())};
  return jp2k_encode_box(encoding.encoder, &record);
}

using box_list = std::vector<std::pair<std::string, std::string>>;

std::string file_with(const box_list& boxes,
                      const jp2k_settings& settings = settings_for(jp2k_grid(1, {0, 0, 20, 9}))) {
  jp2k_encoding encoding;
  // Boxes go in before the first tile, because later ones are refused.
  for (const auto& [type, payload] : boxes) EXPECT_EQ(add_box(encoding, type, payload), 0);
  EXPECT_TRUE(encoding.apply(settings) &&
              encoding.encode(jp2k_input_images(jp2k_test_planes(settings), settings)));
  return {encoding.stream.bytes.begin(), encoding.stream.bytes.end()};
}

// An empty box of this type replaces everything ahead of the code stream, including the jp2c box
// header, so the file is the bare code stream.
std::string code_stream() { return file_with({{"\x7F\xFF\xFF\xFE", ""}}); }

TEST(EncodeLayout, TheDefaultBoxesAndTheMainHeader) {
  // The first byte announces two guard bits and no quantisation. The other seven hold an exponent
  // shifted left by 3, for LL and then three bands per level: 0x40 is 8, 0x48 is 9 and 0x50 is 10.
  const std::string steps = "\x40\x40\x48\x48\x50\x48\x48\x50";  // a picture of 4 x 3 has use for two levels
  const std::string expected =
      signature_and_type +
      box("jp2h", box("ihdr", "\0\0\0\3\0\0\0\4\0\3\7\7\0\0"s) + box("colr", "\1\0\0\0\0\0\x10"s)) +
      open_jp2c + "\xFF\x4F\xFF\x51\0\x2F\0\0"s + big_endian(4) + big_endian(3) + std::string(8, 0) +
      big_endian(4) + big_endian(3) + std::string(8, 0) + "\0\3\7\1\1\7\1\1\7\1\1"s +
      "\xFF\x64\0\x17\0\1Creator: JP2K codec"s + "\xFF\x52\0\x0C\0\0\0\1\1\2\4\4\0\1"s + "\xFF\x5C\0\x0A"s +
      steps + "\xFF\x5D\0\x0B\1"s + steps + "\xFF\x5D\0\x0B\2"s + steps + "\xFF\x90\0\x0A\0\0"s;
  const std::string file = file_with({}, settings_for(jp2k_grid(3, {0, 0, 4, 3})));
  EXPECT_EQ(file.substr(0, expected.size()), expected);
  // The expected text ends with the first 6 bytes of the tile-part header, and the file with a
  // 2-byte end marker. The tile-part length counts from the start of that header up to the end
  // marker.
  const size_t tile_part = file.size() - 2 - (expected.size() - 6);
  EXPECT_EQ(file.substr(expected.size(), 8), big_endian(tile_part) + "\0\1\xFF\x93"s);
  EXPECT_TRUE(file.ends_with("\xFF\xD9"));
}

TEST(EncodeLayout, IrreversibleStepsFollowFromTheWeights) {
  jp2k_settings settings = settings_for(jp2k_grid(1, {0, 0, 20, 9}));
  settings.params.wavemode = 0;
  settings.coding.maxlvls = 1;
  // 2^21 over the weights 2013, 2071 and 2130 is 1041, 1012 and 984, in units of 1/1024.
  EXPECT_NE(file_with({}, settings).find("\xFF\x5C\0\x0B\x42\x40\x22\x4F\xD0\x4F\xD0\x4F\x60"s),
            std::string::npos);
}

TEST(EncodeLayout, UnequalDepthsGetABoxOfTheirOwn) {
  jp2k_settings settings = settings_for(jp2k_grid(2, {1, 2, 21, 11}));
  (settings.overrides[1] = settings.coding).depth = 0x8B;
  // A depth byte of 0xFF in ihdr refers the reader to bpcc, where 0x8B is 12 bits with the sign
  // flag. Height 9 and width 20 are the extent of the grid area, not its far corner.
  const std::string jp2h = box("jp2h", box("ihdr", "\0\0\0\x09\0\0\0\x14\0\2\xFF\7\0\0"s) +
                                           box("bpcc", "\x07\x8B") + box("colr", "\1\0\0\0\0\0\x11"s));
  EXPECT_TRUE(file_with({}, settings).starts_with(signature_and_type + jp2h + open_jp2c));
}

TEST(EncodeLayout, EveryKindOfBoxFindsItsPlace) {
  const std::string file =
      file_with({{"abcd", "1"}, {"url ", "2"}, {"ulst", "3"}, {"xml ", "4"}, {"resd", "5"},
                 {"colr", "6"}, {"cdef", "-"}, {"cdef", "7"}, {"ulst", "8"}, {"uinf", "9"},
                 {"uuid", "a"}, {"resc", "b"}, {"cmap", "c"}, {"pclr", "d"}, {"colr", "e"},
                 {"xml ", ""},  {"jp2i", "f"}, {"url ", "g"}, {"ftyp", "h"}, {"jp2c", ""}});
  // The order in the file does not follow the order of the calls. The second cdef replaces the
  // first, while both colr boxes stay. The last byte of ihdr is 1 here because a jp2i box is
  // present.
  const std::string jp2h = box("ihdr", "\0\0\0\x09\0\0\0\x14\0\1\7\7\0\1"s) + box("colr", "6") +
                           box("colr", "e") + box("pclr", "d") + box("cmap", "c") + box("cdef", "7") +
                           box("res ", box("resc", "b") + box("resd", "5"));
  // The first url and ulst share one uinf, with the list in front although it was added second.
  // The later ulst and url each get their own.
  const std::string uuid_infos = box("uinf", box("ulst", "3") + box("url ", "2")) +
                                 box("uinf", box("ulst", "8")) + box("uinf", "9") +
                                 box("uinf", box("url ", "g"));
  // With boxes behind it, jp2c carries its real length instead of 0.
  EXPECT_EQ(file, box("jP  ", "\r\n\x87\n") + box("ftyp", "h") + box("jp2h", jp2h) +
                      box("jp2c", code_stream()) + box("jp2i", "f") + box("xml ", "4") + box("xml ", "") +
                      box("uuid", "a") + uuid_infos + box("abcd", "1"));
}

TEST(EncodeLayout, ACallerCanReplaceTheHeaderAndTheTrailer) {
  // The xml box disappears because the caller's trailer takes the place of all that would follow
  // the code stream.
  EXPECT_EQ(file_with({{"xml ", "lost"}, {"\x7F\xFF\xFF\xFE", "head"}, {"\x7F\xFF\xFF\xFF", "tail"}}),
            "head" + code_stream() + "tail");
  EXPECT_EQ(file_with({{"jp2h", "own"}}),
            signature_and_type + box("jp2h", "own") + open_jp2c + code_stream());
}

TEST(EncodeLayout, BoxesCountAgainstTheBudgetAndComeTooLateAfterTheFirstTile) {
  jp2k_settings settings = settings_for(jp2k_grid(1, {0, 0, 64, 32}, 32), JP2K_MODE_TILE);
  settings.bytes = 1500;
  const std::vector<jp2k_plane> planes = jp2k_test_planes(settings);
  jp2k_encoding encoding;
  // With its 8-byte header this box takes 1008 of the 1500 bytes, leaving 492 for everything else.
  EXPECT_EQ(add_box(encoding, "xml ", std::string(1000, 'x')), 0);
  EXPECT_EQ(jp2k_encode_box(encoding.encoder, nullptr), 1);
  EXPECT_TRUE(encoding.apply(settings) && encoding.encode(jp2k_input_images(planes, settings, 0), 0));
  // The refusal must not disturb the encoding: the second tile still follows and the file still
  // decodes.
  EXPECT_EQ(add_box(encoding, "xml ", "late"), 1);
  EXPECT_TRUE(encoding.encode(jp2k_input_images(planes, settings, 1), 1));
  EXPECT_LE(encoding.stream.bytes.size(), 1500u);
  EXPECT_FALSE(openjpeg_decode(encoding.stream.bytes).empty());
}

}  // namespace
