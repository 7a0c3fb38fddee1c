// Queries, output images and limits.
#include <cstdio>

#include "code_streams.h"
#include "jp2k/decode/handle.h"
#include "support/peer_openjpeg.h"

namespace {

// Tiles of 64 x 32 on a picture of 100 x 50 make a grid of two by two, whose right tiles are 36
// wide and whose lower tiles are 18 high. The last of the three layers has ratio 1, which makes it
// lossless, so a full decode gives back the picture exactly.
class Jp2kDecoderApi : public testing::Test {
 protected:
  const pxcr_image_ptr picture = photograph_piece(PXCR_TYPE_U8, 3, 100, 50);
  const byte_string file = opj_compress(picture.get(), "-t 64,32 -n 4 -p RLCP -r 30,8,1 -b 32,16 -M 2 -EPH");
};

auto geometry(const pxcr_image& image) {
  return std::tuple(image.type, image.channels, image.width, image.height, image.stride, image.format);
}

TEST_F(Jp2kDecoderApi, ReportsTheHeaderAtOnceAndTheCodingAfterADecode) {
  const jp2k_source source(file);
  EXPECT_EQ(source.size(), (jp2k_size_params{100, 50, 0, 0, 64, 32, 0, 0, 3, 2, 2}));
  const auto reported = [&] {
    // Given nullptr, the queries allocate their answers, which the heap_object then owns.
    const heap_object<jp2k_params> p(jp2k_decode_params(nullptr, source.decoder));
    const heap_object<jp2k_comp_params> c(jp2k_decode_comp_params(nullptr, source.decoder, 2));
    return std::vector<int>{c->depth,    c->xstep,    p->enablemct, p->wavemode, p->cstyle,
                            p->prgorder, p->nilrates, c->maxlvls,   c->cbwexpn,  c->cbhexpn,
                            c->cbstyle,  c->prcwexpn, c->ngbits};
  };
  // Before a decode only the depth, stored as bits minus one, and the sample step are known. All
  // the coding parameters are still 0.
  EXPECT_EQ(reported(), (std::vector{7, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  ASSERT_TRUE(source.image());
  EXPECT_FALSE(jp2k_decode_box_next(source.decoder));
  // The values follow from the encoder's options: -n 4 counts resolutions, one more than the 3
  // levels, blocks of 32 x 16 have the exponents 5 and 4, RLCP is progression 1, and -r lists 3
  // layers.
  EXPECT_EQ(reported(), (std::vector{7, 1, 1, 1, 4, 1, 3, 3, 5, 4, 2, 15, 2}));

  jp2k_comp_params component = {9};
  EXPECT_FALSE(jp2k_decode_comp_params(&component, source.decoder, 3));
  // Component -1 is answered, unlike 3, and the depth of 0 replaces the 9 set above.
  EXPECT_EQ(jp2k_decode_comp_params(&component, source.decoder, -1)->depth, 0);

  pxcr_image header;
  EXPECT_EQ(geometry(*jp2k_decode_comp_size(&header, source.decoder, 0)),
            std::tuple(PXCR_TYPE_U8, 3, 100, 50, 300, PXCR_FORMAT_RGB));
  // The mode can change on an open decoder. The size query then describes one component of a full
  // tile, with a stride of 64 instead of 3 * 100.
  jp2k_decode_set_mode(source.decoder, JP2K_MODE_COMPONENT | JP2K_MODE_TILE);
  EXPECT_EQ(geometry(*pxcr_image_ptr(jp2k_decode_comp_size(nullptr, source.decoder, 2))),
            std::tuple(PXCR_TYPE_U8, 1, 64, 32, 64, PXCR_FORMAT_AS_STORED));
  EXPECT_FALSE(jp2k_decode_comp_size(&header, source.decoder, 3));
  EXPECT_FALSE(jp2k_decode_comp_size(&header, source.decoder, -1));
}

// Two components more than the packets hold put them out of step, which a stream with EPH would show.
TEST_F(Jp2kDecoderApi, NeedsComponentModeForUnlikeOrManyComponents) {
  code_stream unlike(file),
      many(opj_compress(picture.get(), "-t 64,32 -n 4 -p RLCP -r 30,8,1 -b 32,16 -M 2"));
  // SIZ ends with three bytes for each component, depth and two steps, so this is the depth of the
  // last one.
  unlike[JPC_MARKER_SIZ].end()[-3] |= JP2K_DEPTH_SIGNED;
  // The low byte of the component count, after 2 bytes of capabilities and eight 4-byte sizes. It
  // must agree with the two records added next: 3 + 2 = 5.
  many[JPC_MARKER_SIZ][35] = 5;
  many[JPC_MARKER_SIZ] = many[JPC_MARKER_SIZ] + byte_string{7, 1, 1, 7, 1, 1};
  for (const byte_string& bytes : {unlike.bytes(), many.bytes()}) {
    const jp2k_source composite(bytes);
    EXPECT_FALSE(jp2k_decode_comp_size(nullptr, composite.decoder, 0));
    EXPECT_FALSE(composite.image());
    EXPECT_TRUE(jp2k_source(bytes, JP2K_MODE_COMPONENT).image());
  }
}

TEST_F(Jp2kDecoderApi, RefusesWhatCannotBeDecodedAndLeavesTheImageAlone) {
  // Most rows miss a fitting image by little: tile 1 is 36 wide, so 35 is too narrow, tile 2 is 18
  // high, so 17 is too low, and the last tile of the grid is 3.
  const struct {
    const char* what;
    int mode, tile;
    pxcr_type type;
    int channels, width, height;
  } cases[] = {
      {"too large for the picture", JP2K_MODE_COMPOSITE, 0, PXCR_TYPE_U8, 3, 101, 50},
      {"of another type", JP2K_MODE_COMPOSITE, 0, PXCR_TYPE_S16, 3, 100, 50},
      {"one image for three components", JP2K_MODE_COMPONENT, 0, PXCR_TYPE_U8, 1, 100, 50},
      {"too narrow for the tile", JP2K_MODE_TILE, 1, PXCR_TYPE_U8, 3, 35, 32},
      {"too low for the tile", JP2K_MODE_TILE, 2, PXCR_TYPE_U8, 3, 64, 17},
      {"too few channels", JP2K_MODE_TILE, 0, PXCR_TYPE_U8, 2, 64, 32},
      {"floats", JP2K_MODE_TILE, 0, PXCR_TYPE_F32, 3, 64, 32},
      {"a tile beyond the grid", JP2K_MODE_TILE, 4, PXCR_TYPE_U8, 3, 64, 32},
      {"a tile before it", JP2K_MODE_TILE, -2, PXCR_TYPE_U8, 3, 64, 32},
  };
  for (const auto& [what, mode, tile, type, channels, width, height] : cases) {
    // Starts as all zeros, so that a nonzero byte afterwards betrays a write by the refused
    // decode.
    const pxcr_image_ptr image(pxcr_image_create_zeroed(type, channels, width, height));
    EXPECT_FALSE(jp2k_source(file, mode).decode_into(image.get(), tile)) << what;
    const std::span bytes(pxcr_image_row(image.get(), 0), image->stride * height);
    EXPECT_EQ(std::ranges::max(bytes), 0) << what;
  }
  for (const byte_string& other :
       {byte_string{}, byte_string(300, 'x'), byte_string{0xFF, 0x4F, 0xFF, 0xD9}}) {
    EXPECT_FALSE(jp2k_source(other).decode_into(picture.get()));
    // Input without a usable header reports sizes that are all zero.
    EXPECT_EQ(jp2k_source(other).size(), jp2k_size_params{});
  }
}

TEST_F(Jp2kDecoderApi, PutsATileInTheCornerOfAnyRoomyImage) {
  // No 8-bit sample can be -5, so every sample outside the tile shows whether it was touched.
  const auto backdrop = [](int, int, int) { return -5; };
  const pxcr_image_ptr image = make_picture(PXCR_TYPE_S16, 4, 40, 20, backdrop);
  ASSERT_TRUE(jp2k_source(file, JP2K_MODE_TILE).decode_into(image.get(), 3));
  // Tile 3 starts at column 64 and row 32 and covers 36 x 18 of the 40 x 20 image. sample_at
  // counts interleaved samples along a row, hence 3 * (64 + x) + c. The fourth channel keeps the
  // backdrop.
  const pxcr_image_ptr expected = make_picture(PXCR_TYPE_S16, 4, 40, 20, [&](int x, int y, int c) {
    return x < 36 && y < 18 && c < 3 ? sample_at(picture.get(), 3 * (64 + x) + c, 32 + y) : -5;
  });
  EXPECT_TRUE(same_samples(image.get(), expected.get()));
}

TEST(Jp2kDecoder, HonoursABitOffset) {
  const pxcr_image_ptr picture =
      make_picture(PXCR_TYPE_U8, 1, 9, 1, [](int x, int, int) { return x % 3 == 1; });
  // All ones, so that cleared neighbours would show: 3 bits before the picture and 4 after its 9
  // pixels must survive.
  uint8_t row[] = {0xFF, 0xFF};
  pxcr_image image;
  pxcr_image_fill_header(&image, PXCR_TYPE_BIT, 1, 9, 1, 2, row)->bitoffset = 3;
  ASSERT_TRUE(jp2k_source(openjpeg_encode(picture.get(), {.depth = 1})).decode_into(&image));
  EXPECT_EQ(row[0] << 8 | row[1], 0b111'010010010'1111);
}

TEST_F(Jp2kDecoderApi, LimitsLayersLevelsAndPackets) {
  // Opens a new decoder for each limit, so that limits cannot add up.
  const auto limited = [&](auto setter, int limit, int mode = JP2K_MODE_COMPOSITE) {
    const jp2k_source source(file, mode);
    setter(source.decoder, limit);
    return source.image();
  };
  for (const int layers : {1, 2}) {
    EXPECT_TRUE(same_samples(limited(jp2k_decode_set_maxlyrs, layers).get(),
                             openjpeg_picture(openjpeg_decode(file, layers)).get()));
  }
  // Each resolution of a tile has nine packets, and level 0 means two resolutions.
  const pxcr_image_ptr two_resolutions = limited(jp2k_decode_set_maxlvls, 0, JP2K_MODE_TILE);
  // The nine packets are 3 layers times 3 components. RLCP sends all of one resolution before the
  // next, so the first 18 packets are exactly the two lowest resolutions, and 27 would add the
  // third.
  EXPECT_TRUE(
      same_samples(two_resolutions.get(), limited(jp2k_decode_set_maxpkts, 18, JP2K_MODE_TILE).get()));
  EXPECT_FALSE(
      same_samples(two_resolutions.get(), limited(jp2k_decode_set_maxpkts, 27, JP2K_MODE_TILE).get()));
  EXPECT_TRUE(same_samples(limited(jp2k_decode_set_maxlvls, INT32_MAX).get(), picture.get()));

  // 4 resolutions of 9 packets are 36, which the first tile uses up. The other tiles get no data
  // and come out as 128, the middle of the 8-bit range.
  const pxcr_image_ptr first_tile_only = make_picture(PXCR_TYPE_U8, 3, 100, 50, [&](int x, int y, int c) {
    return x < 64 && y < 32 ? sample_at(picture.get(), 3 * x + c, y) : 128;
  });
  EXPECT_TRUE(same_samples(limited(jp2k_decode_set_maxpkts, 36).get(), first_tile_only.get()));
}

TEST_F(Jp2kDecoderApi, ARateHoldsFromTheSecondPassAndMoreBytesNeverHurt) {
  // Several tile-parts share a tile's limit, and a limit may fall in any layer of any block.
  const byte_string layered = opj_compress(picture.get(), "-n 3 -r 40,20,10,5,1 -TP L");
  const jp2k_source source(layered);
  jp2k_decode_set_rate(source.decoder, 0.1, 0);
  // The rate is set already, yet the first decode still gives the full picture. Only the next one
  // keeps to the limit.
  EXPECT_TRUE(same_samples(source.image().get(), picture.get()));
  const pxcr_image_ptr tenth = source.image();
  // The third layer was made for a ratio of 10, so a tenth of the raw size should come within 0.5
  // dB of OpenJPEG's decode of three layers.
  EXPECT_NEAR(psnr(tenth.get(), picture.get()),
              psnr(openjpeg_picture(openjpeg_decode(layered, 3)).get(), picture.get()), 0.5);

  double quality = 0;
  for (int bytes = 100; bytes <= 1500; bytes += 50) {
    jp2k_decode_set_rate(source.decoder, -1, bytes);
    // Thrown away, because a limit is only relied on from the second decode after it is set.
    source.image();
    const double reached = psnr(source.image().get(), picture.get());
    EXPECT_GE(reached, quality - 0.01) << bytes << " bytes";
    quality = reached;
  }
  // The loop ends at 1500 bytes, a tenth of the raw 100 * 50 * 3 = 15000, so it must meet the
  // result for the rate 0.1.
  EXPECT_EQ(quality, psnr(tenth.get(), picture.get()));
  jp2k_decode_set_rate(source.decoder, 0, 0);
  EXPECT_TRUE(same_samples(source.image().get(), picture.get()));
}

TEST(Jp2kDecoder, SharesABudgetByRawSizeAndPassesOnWhatIsNotNeeded) {
  // Tiles of 1000, 3000 and 3000 samples.
  const auto limits = [](std::array<int64_t, 3> coded_bytes, jpc_decoding_rate rate) {
    // Built by hand, without a stream. The picture spans columns 20 to 90 and the tiles are 30
    // wide from column 0, so the first tile keeps only 10 columns of 100 rows.
    jp2k_decoder handle = {.stream = nullptr, .rate = rate, .size = {90, 100, 20, 0, 30, 100, 0, 0, 1, 3, 1}};
    (handle.comp_params = heap_array_new<jp2k_comp_params>(1))[0] = {7, 1, 1};
    handle.tile_table = heap_array_new<jp2k_tile_record>(3);
    for (int i = 0; i < 3; ++i) handle.tile_table[i].coded_bytes = coded_bytes[i];
    EXPECT_EQ(jpc_dec_tile_budgets(handle), 0);
    // The array that brought in the coded sizes now takes the limits out, where -1 stands for no
    // limit.
    std::ranges::transform(handle.tile_table, coded_bytes.begin(), &jp2k_tile_record::byte_limit);
    return coded_bytes;
  };
  using three = std::array<int64_t, 3>;
  EXPECT_EQ(limits({900, 100, 2500}, {-1, 3500}), (three{-1, -1, -1}));
  // The shares of 3502 are 500, 1500 and 1500, rounded down, and the 2 bytes left over go to the
  // first tile.
  EXPECT_EQ(limits({1900, 2000, 2000}, {-1, 3502}), (three{502, 1500, 1500}));
  // The shares would be 500, 1500 and 1500, but the third tile needs only 700. The remaining 2800
  // split into 700 and 2100, of which the second tile needs 1700, so the first gets 1100.
  EXPECT_EQ(limits({1900, 1700, 700}, {-1, 3500}), (three{1100, -1, -1}));
  // 7000 x 0.01f is 70 in single precision and 69.99... in double.
  EXPECT_EQ(limits({900, 100, 2500}, {0.01f, 0}), (three{10, 30, 30}));
}

TEST_F(Jp2kDecoderApi, DecodesAStdioFile) {
  const scratch_folder folder;
  write_file(folder / "a.j2k", file);
  FILE* in = std::fopen((folder / "a.j2k").c_str(), "rb");
  EXPECT_TRUE(same_samples(pxcr_image_ptr(jp2k_decode_file(in)).get(), picture.get()));
  // Decoding leaves the FILE open, so closing it stays with the caller.
  std::fclose(in);
}

}  // namespace
