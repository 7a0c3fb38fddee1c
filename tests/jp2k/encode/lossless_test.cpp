/*
 * Encodes generated planes and pictures reversibly and requires the exact samples back, over
 * depths, grids, progressions, code block styles, component overrides and tile orders. Most tests
 * build settings and pass them to check_lossless, which derives planes from those settings,
 * encodes them in one call and has two decoders compare the result. The tile mode tests drive a
 * jp2k_encoding by hand instead, applying settings before the first tile and, in one test, again
 * between tiles.
 */
#include "checks.h"

namespace {

void check_lossless(const jp2k_settings& settings) {
  const std::vector<jp2k_plane> planes = jp2k_test_planes(settings);
  expect_lossless(jp2k_encoded(jp2k_input_images(planes, settings), settings), planes);
}

TEST(EncodeLossless, EveryDepth) {
  for (const int precision : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 20, 24}) {
    for (const int sign : {0, int{JP2K_DEPTH_SIGNED}}) {
      SCOPED_TRACE(testing::Message() << precision << " bits, sign " << sign);
      // The component count varies with the precision: 8 bits gives one component, 7 bits gives
      // four.
      jp2k_settings settings =
          settings_for(jp2k_grid(1 + precision % 4, {0, 0, 37, 21}), JP2K_MODE_COMPOSITE);
      // The depth byte is the precision minus one with the sign flag added, so signed 12 bits is
      // 11 with that flag.
      settings.coding.depth = sign | (precision - 1);
      // The whole round trip is repeated for each instruction set, so every depth passes through
      // each set of routines.
      for_each_isa([&] { check_lossless(settings); });
    }
  }
}

TEST(EncodeLossless, SizesOriginsTilesAndSubsampling) {
  const struct {
    jpc_rect picture;
    int tile_side;
    std::vector<std::pair<uint8_t, uint8_t>> steps;
  } cases[] = {
      {{0, 0, 1, 1}, 0, {{1, 1}}},
      {{1, 1, 2, 2}, 0, {{1, 1}, {1, 1}, {1, 1}}},
      {{0, 3, 1, 200}, 0, {{1, 1}}},
      {{7, 0, 300, 1}, 0, {{1, 1}}},
      {{5, 9, 131, 70}, 0, {{1, 1}, {1, 1}, {1, 1}}},
      {{16, 3, 70, 52}, 17, {{1, 1}, {1, 1}, {1, 1}}},
      {{0, 0, 5, 4}, 1, {{1, 1}}},
      {{1, 3, 66, 49}, 24, {{1, 1}, {2, 2}, {2, 2}}},
      {{2, 0, 65, 33}, 32, {{3, 2}, {1, 1}, {2, 5}, {1, 4}, {7, 1}}},
      {{0, 0, 9, 9}, 4, {{5, 5}, {1, 1}}},  // tiles in which the first component has no sample
      {{0, 0, 9, 9}, 4, {{5, 5}}},          // and tiles without any
      {{0x7FFEFFE0, 0x7FFEFFE1, 0x7FFF0009, 0x7FFF0000}, 0, {{1, 1}}},
  };
  // In the rows with a step of 5 and tiles of 4, samples lie at 0 and 5, so a tile spanning 8 to 9
  // holds none. The last row is only 41 x 31, but its coordinates lie close to the top of int32_t,
  // where careless rounding up would overflow.
  for (const auto& [picture, tile_side, steps] : cases) {
    SCOPED_TRACE(testing::Message() << picture.x1 << " x " << picture.y1 << ", " << steps.size()
                                    << " components");
    jp2k_settings settings = settings_for(jp2k_grid(steps.size(), picture, tile_side));
    for (size_t c = 0; c < steps.size(); ++c) {
      // The override starts as a copy of the default coding, so depth and the rest stay equal and
      // only the steps differ.
      jp2k_comp_params& coding = settings.overrides[c] = settings.coding;
      std::tie(coding.xstep, coding.ystep) = steps[c];
    }
    check_lossless(settings);
  }
}

TEST(EncodeLossless, EveryProgressionWithPrecinctsLayersAndPacketMarkers) {
  for (uint8_t order = 0; order < 5; ++order) {
    // Bit 0 of the style announces precinct sizes; 2 and 4 ask for the markers before and after
    // packet headers. 0xFF also sets bits that have no meaning here.
    for (const uint8_t style : {0, 1, 2, 4, 0xFF}) {
      SCOPED_TRACE(testing::Message() << "order " << +order << ", style " << +style);
      jp2k_settings settings = settings_for(jp2k_grid(3, {3, 5, 90, 61}, 50));
      settings.params.prgorder = order;
      settings.params.cstyle = style;
      settings.layer_rates = {0.05, 0.2};
      settings.coding.maxlvls = 3;
      // Style 1 is paired with the largest exponent, 15, which leaves these small tiles undivided.
      // The other styles get small precincts, even where the bit that announces them is not set.
      settings.coding.prcwexpn = style == 1 ? 15 : 1 + order;
      settings.coding.prchexpn = style == 1 ? 15 : 4;
      jp2k_comp_params& chroma = settings.overrides[2] = settings.coding;
      // One value serves four fields: the third component is subsampled by 2 both ways, has 2
      // levels and uses code blocks 4 wide.
      chroma.xstep = chroma.ystep = chroma.maxlvls = chroma.cbwexpn = 2;
      check_lossless(settings);
    }
  }
}

TEST(EncodeLossless, EveryCodeBlockStyleCutIntoLayers) {
  // 0 to 63 covers every combination of the six style switches, and 64 sets a single bit beyond
  // them.
  for (int style = 0; style <= 64; ++style) {
    SCOPED_TRACE(style);
    jp2k_settings settings = settings_for(jp2k_grid(1, {0, 0, 70, 45}));
    settings.layer_rates = {0.1, 0.3, 0.5, 0.7};
    settings.coding.depth = 13;
    settings.coding.maxlvls = 1;
    settings.coding.cbstyle = style;
    // The exponents always add up to 12, the most a code block may have. The shapes run from 4 x
    // 1024 at style 0 to 1024 x 4 at style 8, then repeat.
    settings.coding.cbwexpn = 2 + style % 9;
    settings.coding.cbhexpn = 10 - style % 9;
    check_lossless(settings);
  }
}

TEST(EncodeLossless, ComponentsWithTheirOwnParametersBeyondTheReachOfAByte) {
  // From 257 components on, a code stream writes component numbers in two bytes. The overrides for
  // 256 and 257 would not fit in one.
  jp2k_settings settings = settings_for(jp2k_grid(258, {0, 0, 9, 6}));
  settings.overrides[1] = {
      .depth = 0, .xstep = 1, .ystep = 1, .maxlvls = 5, .cbwexpn = 2, .cbhexpn = 2, .ngbits = 1};
  (settings.overrides[2] = settings.coding).ngbits = 8;  // refused: the defaults stand in
  (settings.overrides[256] = settings.coding).maxlvls = 32;
  (settings.overrides[257] = settings.coding).ngbits = 7;
  check_lossless(settings);
}

TEST(EncodeLossless, TileModeWritesTheSameFileAsOneCall) {
  for (const int32_t mode : {JP2K_MODE_COMPOSITE, JP2K_MODE_COMPONENT}) {
    jp2k_settings settings = settings_for(jp2k_grid(3, {5, 2, 65, 45}, 32), mode);
    settings.coding.xstep = 3;  // which leaves the last column of tiles without samples
    const std::vector<jp2k_plane> planes = jp2k_test_planes(settings);
    const byte_string whole = jp2k_encoded(jp2k_input_images(planes, settings), settings);
    expect_lossless(whole, planes);

    settings.mode |= JP2K_MODE_TILE;
    jp2k_encoding encoding;
    ASSERT_TRUE(encoding.apply(settings));
    // The grid has three columns and two rows, so tiles 2 and 5 are empty. Tile 2 is still
    // accepted, but the call for tile 5 must fail, and the file must nevertheless equal the one
    // made in a single call.
    for (int tile = 0; tile < 6; ++tile) {
      EXPECT_EQ(encoding.encode(jp2k_input_images(planes, settings, tile), tile), tile < 5);
    }
    EXPECT_EQ(encoding.stream.bytes, whole);
  }
}

TEST(EncodeLossless, ParametersChangeBetweenTilesThatComeInAnyOrder) {
  // The area of 100 x 40 in tiles of 20 has ten tiles. The calls below deliver 3, 0, 1, 2, 8, 7,
  // 6, 5, 4 and 9, each successfully just once.
  jp2k_settings settings = settings_for(jp2k_grid(3, {0, 0, 100, 40}, 20), JP2K_MODE_TILE);
  settings.params.cstyle = 6;
  settings.layer_rates = {0.1};
  const std::vector<jp2k_plane> planes = jp2k_test_planes(settings);
  jp2k_encoding encoding;
  const auto encode = [&](int tile) {
    return encoding.encode(jp2k_input_images(planes, settings, tile), tile);
  };
  ASSERT_TRUE(encoding.apply(settings) && encode(3));
  // A tile that is already written is refused, and the refusal must not harm the file.
  EXPECT_FALSE(encode(3));

  settings.coding.ngbits = 0;  // too few, and then mended; the layer rates stay in force meanwhile
  jp2k_encode_comp_params(encoding.encoder, &settings.coding, -1);
  EXPECT_FALSE(encode(0));
  settings.coding.ngbits = 4;
  jp2k_encode_comp_params(encoding.encoder, &settings.coding, -1);
  EXPECT_TRUE(encode(0) && encode(1));

  settings.params.wavemode = 0;  // not without a byte budget
  // The refusal may come from apply or from encode. Tile 2 stays unwritten either way and is
  // delivered further down.
  EXPECT_FALSE(encoding.apply(settings) && encode(2));
  // Assigning the whole struct also drops the packet marker style set at the start, so later tiles
  // differ from the earlier ones in style, progression, layers and levels.
  settings.params = {.enablemct = 0, .wavemode = 1, .prgorder = 4};
  settings.layer_rates = {0.1, 0.2, 0.3};
  settings.coding.maxlvls = 1;
  (settings.overrides[1] = settings.coding).prcwexpn = 3;
  ASSERT_TRUE(encoding.apply(settings));
  for (const int tile : {2, 8, 7, 6, 5, 4, 9}) EXPECT_TRUE(encode(tile));
  expect_lossless(encoding.stream.bytes, planes);
}

TEST(EncodeLossless, TheGridIsDerivedFromTheImage) {
  const pxcr_image_ptr image = noise_picture(PXCR_TYPE_U8, 1, 10, 7, 8);
  const struct {
    int32_t mode;
    jp2k_size_params size;
    uint8_t step;
    jpc_rect expected;  // in samples
  } cases[] = {
      {JP2K_MODE_COMPOSITE, {.xosize = -1, .yosize = 4, .xtosize = -1}, 1, {0, 4, 10, 11}},
      {JP2K_MODE_COMPOSITE, {.xosize = 4, .nxtiles = 3, .nytiles = 2}, 3, {2, 0, 12, 7}},
      {JP2K_MODE_TILE, {}, 2, {0, 0, 10, 7}},
      {JP2K_MODE_TILE, {.xtsize = 4, .ytsize = 5, .nxtiles = 1}, 1, {0, 0, 4, 5}},
  };
  // The expected corners are grid positions divided by the step and rounded up. In the second case
  // an offset of 4 with step 3 starts at sample 2, and ten columns end at 12. In the last case a
  // single tile of 4 x 5 sets the size, and the larger image supplies only its top left part.
  for (const auto& [mode, size, step, expected] : cases) {
    jp2k_settings settings{mode, size};
    settings.coding.xstep = settings.coding.ystep = step;
    const std::vector<jp2k_plane> planes = jp2k_decoded_planes(jp2k_encoded(image.get(), settings));
    ASSERT_EQ(planes.size(), 1u);
    EXPECT_EQ(planes[0].rect, expected);
    // The last sample shows that the image was read from its own first row and column, whatever
    // the offset on the grid.
    EXPECT_EQ(planes[0].samples.back(), sample_at(image.get(), expected.width() - 1, expected.height() - 1));
  }
}

TEST(EncodeLossless, AViewIsReadThroughItsBitOffsetAndNegativeStride) {
  const pxcr_image_ptr page = noise_picture(PXCR_TYPE_BIT, 1, 40, 12, 1);
  pxcr_image view;
  pxcr_image_set_sub(&view, page.get(), 3, 0, 30, 12);
  ASSERT_EQ(view.bitoffset, 3);
  // The address of the last row is taken while the stride is still positive. Once the stride is
  // negated, row 0 of the view is row 11 of the page, so reading runs upwards.
  view.data = pxcr_image_row(&view, 11);
  view.stride = -view.stride;
  const pxcr_image_ptr expected = make_picture(
      PXCR_TYPE_U8, 1, 30, 12, [&](int x, int y, int) { return sample_at(page.get(), x + 3, 11 - y); });
  EXPECT_TRUE(same_samples(openjpeg_picture(openjpeg_decode(jp2k_encoded(&view))).get(), expected.get()));
}

TEST(EncodeLossless, ThePhotographIsAsSmallAsOpenJpegs) {
  const pxcr_image_ptr picture = photograph_piece(PXCR_TYPE_U8, 3, 768, 512);
  const byte_string file = jp2k_encoded(picture.get());
  EXPECT_TRUE(same_samples(openjpeg_picture(openjpeg_decode(file)).get(), picture.get()));
  // The file may be at most one per cent larger than the peer's.
  EXPECT_LE(file.size(), openjpeg_encode(picture.get()).size() * 101 / 100);
}

}  // namespace
