// Code streams that are built in unusual ways, rightly or wrongly.
#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "code_streams.h"
#include "jp2k/decode/blocks.h"
#include "jp2k/decode/params.h"
#include "jp2k/decode/reconstruct.h"
#include "support/peer_openjpeg.h"

namespace {

// Offsets into the bodies of SIZ and COD.
enum { XSIZ = 2, XOSIZ = 10, XTOSIZ = 26, CSIZ = 34, FIRST_COMPONENT = 36 };
enum { PROGRESSION = 1, LAYERS = 2, LEVELS = 5 };

struct variation {
  const char* what;
  std::function<void(code_stream&)> apply;
};

class Jp2kStructure : public testing::Test {
 protected:
  // Two tiles side by side, of three tile-parts each.
  const pxcr_image_ptr picture = photograph_piece(PXCR_TYPE_U8, 3, 32, 12);
  const code_stream original{opj_compress(picture.get(), "-t 16,16 -n 3 -TP R -SOP -EPH")};

  byte_string varied(const variation& variation) const {
    code_stream stream = original;
    variation.apply(stream);
    return stream.bytes();
  }
};

void add_to_word(byte_string& body, int offset, uint32_t amount) {
  jpc_byte_reader in{std::span(body).subspan(offset)};
  std::ranges::copy(big_endian(jpc_get_u32(in) + amount, 4), body.begin() + offset);
}

// Takes the packet headers, which SOP and EPH enclose, out of the data.
byte_string extract_headers(tile_part& part) {
  byte_string headers, bodies;
  bool in_header = false;
  for (size_t i = 0; i < part.data.size();) {
    jpc_byte_reader ahead{std::span(part.data).subspan(i)};
    const int code = jpc_get_u16(ahead);
    const size_t size = code == JPC_MARKER_SOP ? JPC_SOP_SIZE : code == JPC_MARKER_EPH ? JPC_MARKER_SIZE : 1;
    std::copy_n(&part.data[i], size, std::back_inserter(in_header ? headers : bodies));
    if (size > 1) in_header = code == JPC_MARKER_SOP;
    i += size;
  }
  part.data = bodies;
  return headers;
}

// In two segments that arrive in the wrong order, and part within a PPM record's length.
void add_pieces(std::vector<segment>& header, uint16_t code, const byte_string& data) {
  header.push_back({code, byte_string{1} + byte_string(data.begin() + 2, data.end())});
  header.push_back({code, {0, data[0], data[1]}});
}

void pack_into_ppm(code_stream& stream) {
  byte_string records;
  for (tile_part& part : stream.parts) {
    const byte_string headers = extract_headers(part);
    records = records + big_endian(headers.size(), 4) + headers;
  }
  add_pieces(stream.header, JPC_MARKER_PPM, records);
}

segment coc_from(code_stream& stream, uint8_t component) {
  const byte_string& cod = stream[JPC_MARKER_COD];
  return {JPC_MARKER_COC, byte_string{component, 0} + byte_string(cod.begin() + LEVELS, cod.end())};
}

TEST_F(Jp2kStructure, EquivalentStreamsGiveTheSamePictureWholeAndByTile) {
  const variation variations[] = {
      {"tile-parts uncounted",
       [](code_stream& s) {
         for (tile_part& part : s.parts) part.count = 0;
       }},
      {"tiles interleaved", [](code_stream& s) { std::ranges::stable_sort(s.parts, {}, &tile_part::index); }},
      {"the last part runs to EOC, while the other tile waits for that",
       [](code_stream& s) {
         for (tile_part& part : s.parts) part.count = 0;
         s.parts.back().stated_length = 0;
         s.parts.back().data[4] = 0xFF, s.parts.back().data[5] = 0xD9;  // an SOP's number
       }},
      {"PPM", pack_into_ppm},
      {"PPT",
       [](code_stream& s) {
         for (tile_part& part : s.parts) add_pieces(part.header, JPC_MARKER_PPT, extract_headers(part));
       }},
      {"a COC beats a later COD",
       [](code_stream& s) {
         for (uint8_t c = 0; c < 3; ++c) s.header.insert(s.header.begin() + 1, coc_from(s, c));
         s[JPC_MARKER_COD][LEVELS] = 1;
       }},
      {"a tile's COD beats the main COC",
       [](code_stream& s) {
         s.header.push_back(coc_from(s, 1));
         s[JPC_MARKER_COC][2] = 1;
         s.parts[0].header = s.parts[3].header = {{JPC_MARKER_COD, s[JPC_MARKER_COD]}};
       }},
      {"each tile-part brings its own POC",
       [](code_stream& s) {
         s[JPC_MARKER_COD][PROGRESSION] = JPC_CPRL;
         for (tile_part& part : s.parts)
           part.header.push_back(
               {JPC_MARKER_POC, {0, 0, 0, 1, static_cast<uint8_t>(part.index + 1), 3, JPC_LRCP}});
       }},
      {"progression changes that hold no packet, around one that holds the first resolution",
       [](code_stream& s) {
         const byte_string first = {0, 0, 0, 1, 1, 3, JPC_LRCP}, none = {1, 0, 0, 1, 1, 3, JPC_RPCL};
         byte_string changes;
         for (int i = 0; i < 1000; ++i) changes = changes + (i % 2 ? first : none);
         s.header.push_back({JPC_MARKER_POC, changes});
       }},
      {"an unknown segment, and a byte after the packets",
       [](code_stream& s) {
         s.header.push_back({0xFF70, {1, 2, 3}});
         s.parts[2].data.push_back(0);
       }},
      {"the far end of the grid",
       [](code_stream& s) {
         for (const int field : {XSIZ, XOSIZ, XTOSIZ}) add_to_word(s[JPC_MARKER_SIZ], field, 0xFFFFFFC0);
       }},
  };
  for (const variation& variation : variations) {
    SCOPED_TRACE(variation.what);
    const byte_string file = varied(variation);
    EXPECT_TRUE(same_samples(jp2k_source(file).image().get(), picture.get()));
    const jp2k_source tiled(file, JP2K_MODE_TILE);
    const pxcr_image_ptr assembled(pxcr_image_create_zeroed(PXCR_TYPE_U8, 3, 32, 12));
    for (const int tile : {1, 0}) {
      pxcr_image place;
      EXPECT_TRUE(tiled.decode_into(pxcr_image_set_sub(&place, assembled.get(), 16 * tile, 0, 16, 12), tile));
    }
    EXPECT_TRUE(same_samples(assembled.get(), picture.get()));
  }
}

// A medium that goes back only to its start, as a stream that is read again from the beginning for each call.
int32_t seek_forward(void* handle, int32_t offset, int32_t origin) {
  const auto& stream = *static_cast<memory_stream*>(handle);
  const int64_t target = offset + (origin == 1 ? stream.position : 0);
  return target == 0 || target >= stream.position ? memory_stream::seek(handle, offset, origin) : -1;
}

// Laid out for progressive transfer: tile-part 0 of every tile, then tile-part 1 of every tile, and so on, or
// in any other order that keeps each tile's own. Decoded alone by a decoder that has seen nothing else, each
// tile must equal its part of the picture, also where the counts are one short or missing. Tile mode reads
// such a stream front to back, so a medium that can only go back to its start serves it; the whole picture
// then does without the count ahead.
TEST(Jp2kDecoder, TileModeFindsTheTilePartsOfItsTileWhereverTheyStand) {
  const pxcr_image_ptr picture = photograph_piece(PXCR_TYPE_U8, 3, 40, 30);
  // 3 x 2 tiles of 3 tile-parts each.
  const code_stream original{
      opj_compress(picture.get(), "-t 16,16 -n 3 -TP R -p RPCL -c [16,16],[8,8] -SOP")};
  const auto by_index = [](code_stream& s) { std::ranges::stable_sort(s.parts, {}, &tile_part::index); };
  const variation variations[] = {
      {"tile-parts of one index together", by_index},
      {"the same, and the tiles backwards",
       [](code_stream& s) {
         std::ranges::sort(s.parts, {},
                           [](const tile_part& part) { return std::pair(part.index, -part.tile); });
       }},
      {"each tile's own in turn, at random",
       [](code_stream& s) {
         std::vector<tile_part> shuffled;
         for (int pick : {4, 0, 0, 5, 1, 2, 4, 3, 1, 5, 2, 2, 0, 3, 3, 1, 4, 5}) {
           const auto next = std::ranges::find(s.parts, pick, &tile_part::tile);
           shuffled.push_back(*next);
           s.parts.erase(next);
         }
         s.parts = shuffled;
       }},
      {"tile-parts of one index together, each tile counting one fewer",
       [&](code_stream& s) {
         by_index(s);
         for (tile_part& part : s.parts) part.count = 2;
       }},
      {"tile-parts of one index together, uncounted",
       [&](code_stream& s) {
         by_index(s);
         for (tile_part& part : s.parts) part.count = 0;
       }},
  };
  for (const variation& variation : variations) {
    SCOPED_TRACE(variation.what);
    code_stream stream = original;
    variation.apply(stream);
    const byte_string file = stream.bytes();
    EXPECT_TRUE(same_samples(jp2k_source(file).image().get(), picture.get()));
    EXPECT_TRUE(
        same_samples(jp2k_source(file, JP2K_MODE_COMPOSITE, seek_forward).image().get(), picture.get()));
    for (const bool forward_only : {false, true}) {
      const pxcr_image_ptr assembled(pxcr_image_create_zeroed(PXCR_TYPE_U8, 3, 40, 30));
      for (int tile = 0; tile < 6; ++tile) {
        const jp2k_source tiled(file, JP2K_MODE_TILE, forward_only ? seek_forward : memory_stream::seek);
        pxcr_image place;
        const int x = 16 * (tile % 3), y = 16 * (tile / 3);
        EXPECT_TRUE(tiled.decode_into(
            pxcr_image_set_sub(&place, assembled.get(), x, y, std::min(16, 40 - x), std::min(16, 30 - y)),
            tile))
            << tile;
      }
      EXPECT_TRUE(same_samples(assembled.get(), picture.get())) << forward_only;
    }
  }
}

TEST_F(Jp2kStructure, ContradictionsFail) {
  const variation variations[] = {
      {"a tile outside the grid", [](code_stream& s) { s.parts[3].tile = 2; }},
      {"tile-parts out of order", [](code_stream& s) { std::swap(s.parts[4], s.parts[5]); }},
      {"a tile-part out of order, after one more than the count",
       [](code_stream& s) {
         s.parts.push_back({1, 3, 3});
         s.parts.push_back({1, 5, 3});
       }},
      {"Psot within the header", [](code_stream& s) { s.parts[0].stated_length = 13; }},
      {"a COD in a later tile-part that differs from the one in force",
       [](code_stream& s) {
         s.parts[4].header = {{JPC_MARKER_COD, s[JPC_MARKER_COD]}};
         s.parts[4].header[0].body[LAYERS + 1] = 2;
       }},
      {"a QCC in a later tile-part that differs from the one in force",
       [](code_stream& s) {
         s.parts[4].header = {{JPC_MARKER_QCC, byte_string{1} + s[JPC_MARKER_QCD]}};
         s.parts[4].header[0].body[2] ^= 8;
       }},
      {"a COC for no component", [](code_stream& s) { s.header.push_back(coc_from(s, 3)); }},
      {"a step size missing", [](code_stream& s) { s[JPC_MARKER_QCD].pop_back(); }},
      {"no such progression", [](code_stream& s) { s[JPC_MARKER_COD][PROGRESSION] = 5; }},
      {"a block coder of a later standard", [](code_stream& s) { s[JPC_MARKER_SIZ][0] = 0x40; }},
      {"no layers", [](code_stream& s) { s[JPC_MARKER_COD][LAYERS + 1] = 0; }},
      {"a transform over unequal sizes", [](code_stream& s) { s[JPC_MARKER_SIZ][FIRST_COMPONENT + 4] = 2; }},
      {"a transform over unequal wavelets",
       [](code_stream& s) {
         s.header.push_back(coc_from(s, 2));
         s[JPC_MARKER_COC].back() = JPC_WAVELET_97;
       }},
      {"33-bit samples", [](code_stream& s) { s[JPC_MARKER_SIZ][FIRST_COMPONENT] = 32; }},
      {"coefficients beyond 31 bits",
       [](code_stream& s) { s[JPC_MARKER_QCD] = byte_string{7 << 5} + byte_string(7, 31 << 3); }},
      {"PPM data that ends within a record",
       [](code_stream& s) {
         pack_into_ppm(s);
         s[JPC_MARKER_PPM].pop_back();
       }},
  };
  for (const variation& variation : variations)
    EXPECT_FALSE(jp2k_source(varied(variation), JP2K_MODE_COMPONENT).image()) << variation.what;
}

TEST_F(Jp2kStructure, DamagedPacketsAreForgiven) {
  const auto ones_without_end = [](code_stream& s) { s.parts[4].data = {0xFF, 0x7F, 0xFF, 0x7F, 0xFF}; };
  const variation variations[] = {
      {"1-bits without end", ones_without_end},
      {"a length far beyond the file", [](code_stream& s) { s.parts[4].stated_length = 0xFFFFFFFF; }},
      {"the second tile missing", [](code_stream& s) { s.parts.resize(3); }},
  };
  pxcr_image expected, actual;
  for (const variation& variation : variations) {
    pxcr_image_ptr image;
    const byte_string file = varied(variation);
    watch_heap([&] { image = jp2k_source(file).image(); }, -1, 1 << 20);
    ASSERT_TRUE(image) << variation.what;
    EXPECT_TRUE(same_samples(pxcr_image_set_sub(&actual, image.get(), 0, 0, 16, 12),
                             pxcr_image_set_sub(&expected, picture.get(), 0, 0, 16, 12)))
        << variation.what;
  }
}

// A packet that cannot be read while its tile-part still holds data leaves the tile without what the stream
// gives it, so the decode fails. The caller's image still holds what could be decoded.
TEST_F(Jp2kStructure, DataLeftUnreadFailsTheDecode) {
  const byte_string file = varied({"0-bits where zero bit-planes are counted",
                                   [](code_stream& s) { (s.parts[4].data = byte_string(99))[0] = 0xC0; }});
  const pxcr_image_ptr image(pxcr_image_create_zeroed(PXCR_TYPE_U8, 3, 32, 12));
  EXPECT_FALSE(jp2k_source(file).decode_into(image.get()));
  pxcr_image expected, actual;
  EXPECT_TRUE(same_samples(pxcr_image_set_sub(&actual, image.get(), 0, 0, 16, 12),
                           pxcr_image_set_sub(&expected, picture.get(), 0, 0, 16, 12)));
}

// Where a packet is due, bytes that begin like a marker hold no header, since the bit after an 0xFF is
// stuffed. When they read as a header that a valid stream can hold, they are padding, and the packet comes in
// the next tile-part; a length field wider than 32 bits, or more zero bit-planes than the band has, shows
// them to be damage.
TEST_F(Jp2kStructure, BytesLikeAMarkerWhereAPacketIsDue) {
  const struct {
    const char* what;
    byte_string padding;
    bool damage;
  } cases[] = {
      {"a header that adds no bytes", {0xFF, 0x80, 0, 0, 0, 0, 0, 0}, false},
      {"a length field of 33 bits", byte_string(16, 0xFF), true},
      // The second block of the resolution's packet claims 20.
      {"zero bit-planes beyond the band's", {0xFF, 0x80, 0x04, 0x00, 0x00, 0x20, 0x00, 0x00}, true},
  };
  for (const auto& [what, padding, damage] : cases) {
    const byte_string file =
        varied({what, [&padding = padding](code_stream& s) { s.parts[0].data = s.parts[0].data + padding; }});
    const pxcr_image_ptr image = jp2k_source(file).image();
    if (damage) {
      EXPECT_FALSE(image) << what;
    } else {
      EXPECT_TRUE(same_samples(image.get(), picture.get())) << what;
    }
  }
}

// Where each packet of a tile-part's data begins.
std::vector<size_t> sop_places(const byte_string& data) {
  std::vector<size_t> places;
  for (size_t i = 0; i + 1 < data.size(); ++i) {
    if (data[i] == 0xFF && data[i + 1] == (JPC_MARKER_SOP & 0xFF)) places.push_back(i);
  }
  return places;
}

// Bit stuffing keeps every pair from 0xFF90 on out of packet headers and codeword segments. One within them
// was written there: the packet is read as it stands, but where the packets after it do not read, it is the
// one that could not be decoded. A pair across the end of a segment, or in a segment that the data cuts
// short, proves nothing. The packets of the last tile-part of the first tile have the bands of one block
// each, so that the last byte of a packet's data is that of a segment.
TEST_F(Jp2kStructure, AMarkerWithinAPacketIsDamageWhereThePacketsAfterItDoNotRead) {
  const auto at_end_of_first_packet = [](code_stream& s, const byte_string& bytes, bool insert) {
    byte_string& data = s.parts[2].data;
    const auto place = data.begin() + static_cast<ptrdiff_t>(sop_places(data)[1] - bytes.size());
    if (insert) {
      data.insert(place, bytes.begin(), bytes.end());
    } else {
      std::ranges::copy(bytes, place);
    }
  };
  const auto cut_last_packet = [](code_stream& s) { s.parts[2].data.pop_back(); };
  const struct {
    const char* what;
    std::function<void(code_stream&)> apply;
    bool decodes;
  } cases[] = {
      {"a pair within a segment, and every packet reads",
       [&](code_stream& s) {
         at_end_of_first_packet(s, {0xFF, 0xA0}, false);
       },
       true},
      {"a pair within a segment, and the last packet runs out",
       [&](code_stream& s) {
         at_end_of_first_packet(s, {0xFF, 0xA0}, false);
         cut_last_packet(s);
       },
       false},
      {"a pair across the end of a segment, and the last packet runs out",
       [&](code_stream& s) {
         at_end_of_first_packet(s, {0xFF}, false);
         cut_last_packet(s);
       },
       true},
      {"a pair within the segment that runs out",
       [&](code_stream& s) {
         std::ranges::copy(byte_string{0xFF, 0xA0}, s.parts[2].data.end() - 3);
         cut_last_packet(s);
       },
       true},
      {"a marker segment written into a segment",
       [&](code_stream& s) {
         at_end_of_first_packet(s, {0xFF, 0xA0, 0x00, 0x04, 0x12, 0x34, 0x56, 0x78}, true);
       },
       false},
      // Some encoders leave out an EPH that the style announces; without a marker in the packets, that
      // shows no damage.
      {"a header without the EPH that the style announces",
       [](code_stream& s) {
         byte_string& data = s.parts[1].data;
         const byte_string eph = {0xFF, JPC_MARKER_EPH & 0xFF};
         const auto at = std::search(data.begin(), data.end(), eph.begin(), eph.end());
         data.erase(at, at + 2);
       },
       true},
  };
  for (const auto& [what, apply, decodes] : cases) {
    const pxcr_image_ptr image = jp2k_source(varied({what, apply})).image();
    EXPECT_EQ(image != nullptr, decodes) << what;
    if (!image) continue;
    // The second tile has no damage.
    pxcr_image expected, actual;
    EXPECT_TRUE(same_samples(pxcr_image_set_sub(&actual, image.get(), 16, 0, 16, 12),
                             pxcr_image_set_sub(&expected, picture.get(), 16, 0, 16, 12)))
        << what;
  }
}

// A tile-part whose packets all read, though one held a marker, is damage where no marker follows it: its
// length was not changed to match what was written into it. Here the second tile is left unread either way.
TEST_F(Jp2kStructure, AMarkerWithinAPacketIsDamageWhereNoMarkerFollowsItsTilePart) {
  const auto unfollowed = [](code_stream& s, bool marked) {
    tile_part& part = s.parts[2];
    ASSERT_TRUE(part.header.empty());
    const size_t end_of_first = sop_places(part.data).at(1);
    if (marked) std::ranges::copy(byte_string{0xFF, 0xA0}, part.data.begin() + end_of_first - 2);
    part.stated_length = JPC_SOT_SIZE + JPC_MARKER_SIZE + part.data.size() + 2;
  };
  for (const bool marked : {false, true}) {
    const byte_string file = varied({"", [&](code_stream& s) { unfollowed(s, marked); }});
    EXPECT_EQ(jp2k_source(file).image() == nullptr, marked);
  }
}

// Bytes like a marker where a packet is due are padding only where the tile-part ends in them. Before more
// packets they are read as the packet's header, as the other decoders read them, which puts the packets after
// them out of step: here the EPH after the first of those is missing.
TEST(Jp2kDecoder, TakesBytesLikeAMarkerBeforeMorePacketsForAHeader) {
  const pxcr_image_ptr picture = photograph_piece(PXCR_TYPE_U8, 1, 64, 64);
  code_stream stream(opj_compress(picture.get(), "-n 3 -r 40,20,10,1 -SOP -EPH"));
  byte_string& data = stream.parts[0].data;
  const byte_string whole = data, padding = {0xFF, 0x80, 0, 0};
  data.insert(data.begin() + static_cast<ptrdiff_t>(sop_places(data).at(1)), padding.begin(), padding.end());
  EXPECT_TRUE(openjpeg_decode(stream.bytes()).empty());
  EXPECT_FALSE(jp2k_source(stream.bytes()).image());
  data = whole + padding;
  EXPECT_TRUE(same_samples(jp2k_source(stream.bytes()).image().get(), picture.get()));
}

// Its packet headers, where other decoders read on through a run of 0xFF, ask for a length field of 79 bits.
TEST(Jp2kDecoder, RefusesAStreamWhoseTilePartsEndInDamage) {
  SKIP_WITHOUT_CORPUS("jpeg2000");
  EXPECT_FALSE(jp2k_source(read_file(corpus_path("jpeg2000/issue390.jp2"))).image());
}

// A single sample at the origin stays in the LL band through any number of levels.
TEST(Jp2kDecoder, HoldsThirtyTwoLevels) {
  const pxcr_image_ptr picture = make_picture(PXCR_TYPE_U8, 1, 1, 1, [](int, int, int) { return 77; });
  code_stream stream(opj_compress(picture.get(), "-n 1 -p RPCL"));
  stream[JPC_MARKER_COD][LEVELS] = 32;
  stream[JPC_MARKER_QCD].resize(1 + 97, stream[JPC_MARKER_QCD].back());
  stream.parts[0].data = stream.parts[0].data + byte_string(32);
  EXPECT_TRUE(same_samples(jp2k_source(stream.bytes()).image().get(), picture.get()));
}

std::vector<int32_t> after(std::vector<int32_t> samples, auto step) {
  const auto count = static_cast<int32_t>(samples.size());
  step(jpc_sample_matrix{.data = samples.data(), .rows = 1, .cols = count, .stride = count});
  return samples;
}

TEST(Jp2kDecoder, ScalesAndRoundsByTheRules) {
  const auto round = [](const jpc_sample_matrix& m) { jpc_dec_round_fixed(m, 10); };
  EXPECT_EQ(after({1536, 1537, -1536, -1537, 512, -512, INT32_MAX, INT32_MIN}, round),
            (std::vector{1, 2, -1, -2, 0, 0, 1 << 21, -(1 << 21)}));
  const auto descale = [](const jpc_sample_matrix& m) { jpc_dec_roi_descale(m, 5, 2, 6); };
  EXPECT_EQ(after({-64, 32, -3, 20}, descale), (std::vector{-2, 1, -12, 80 % 64}));

  EXPECT_EQ(jpc_step_size(20 << 11 | 1, 8), 2049.0 / 2048 / 4096);
  const jpc_quantisation derived = {.style = JPC_QUANT_DERIVED, .step_count = 1, .steps = {1 << 11 | 5}};
  EXPECT_EQ(jpc_band_step(derived, 3), 1 << 11 | 5);
  EXPECT_EQ(jpc_band_step(derived, 4), 5);
  EXPECT_EQ(jpc_band_step(derived, 7), 5);
}

}  // namespace
