#include "checks.h"
#include "jp2k/decode/code_streams.h"
#include "jp2k/encode/rate_allocation.h"

namespace {

constexpr jp2k_params irreversible{.enablemct = 1, .wavemode = 0};

double own_psnr(const byte_string& file, const pxcr_image* picture, int depth = 8) {
  const std::vector<jp2k_plane> planes = jp2k_decoded_planes(file);
  return planes.empty() ? 0 : psnr(jp2k_image_of_planes(planes, planes[0].rect).get(), picture, depth);
}

double peer_psnr(const byte_string& file, const pxcr_image* picture, int layers = 0) {
  const pxcr_image_ptr decoded = openjpeg_picture(openjpeg_decode(file, layers));
  return decoded ? psnr(decoded.get(), picture) : 0;
}

TEST(EncodeRate, ThePhotographFillsItsBudgetAndLooksAsGoodAsOpenJpegs) {
  const pxcr_image_ptr picture = photograph_piece(PXCR_TYPE_U8, 3, 768, 512);
  const size_t budget = 768 * 512 * 3 / 20;
  for (const int32_t wavemode : {0, 1}) {
    const byte_string file = jp2k_encoded(picture.get(), {.params = {1, wavemode}, .rate = 0.05});
    EXPECT_LE(file.size(), budget);
    EXPECT_GE(file.size(), budget * 97 / 100);
    const byte_string peers = openjpeg_encode(picture.get(), {.irreversible = !wavemode, .ratios = {20}});
    EXPECT_GT(own_psnr(file, picture.get()), peer_psnr(peers, picture.get()) - 1);
  }
}

TEST(EncodeRate, EachLayerImprovesThePicture) {
  const pxcr_image_ptr picture = photograph_piece(PXCR_TYPE_U8, 3, 200, 150);
  for (const uint8_t style : {0, 1, 4, 0x3F}) {
    jp2k_settings settings{.params = irreversible, .layer_rates = {0.005, 0.01, 0.02, 0.04}, .rate = 0.08};
    settings.coding.cbstyle = style;
    const byte_string file = jp2k_encoded(picture.get(), settings);
    double previous = 15;
    for (int layers = 1; layers <= 5; ++layers) {
      const double quality = peer_psnr(file, picture.get(), layers);
      EXPECT_GT(quality, previous + 1) << "style " << +style << ", " << layers << " layers";
      previous = quality;
    }
  }
}

TEST(EncodeRate, TheBudgetIsKeptWheneverTheHeadersFit) {
  const pxcr_image_ptr picture = photograph_piece(PXCR_TYPE_U8, 3, 129, 65);
  const jp2k_settings cases[] = {
      {.params = irreversible},
      {.size = {.xtsize = 64, .ytsize = 64}, .params = irreversible},  // slivers, whose shares hold no header
      {.size = {.xtsize = 64, .ytsize = 64},
       .params = {.wavemode = 1, .cstyle = 6},
       .layer_rates = {0.02, 0.04}},
      {.layer_rates = {0.01, 0.5, 0.6, 0.7}},  // layers that ask for more than the whole
  };
  for (jp2k_settings settings : cases) {
    settings.bytes = 1;
    const auto headers = static_cast<int32_t>(jp2k_encoded(picture.get(), settings).size());
    for (const int32_t room : {0, 1, 30, 500, 3000}) {
      SCOPED_TRACE(testing::Message() << headers << " + " << room << " bytes");
      settings.bytes = headers + room;
      settings.rate = room % 2 ? -1 : 0;
      const byte_string file = jp2k_encoded(picture.get(), settings);
      EXPECT_LE(std::ssize(file), settings.bytes);
      EXPECT_GE(std::ssize(file), headers + room * 3 / 4 - 30);
      EXPECT_GT(peer_psnr(file, picture.get()), 0);
    }
  }
}

// The tile-parts of a file, whose last box holds the code stream to its end.
std::vector<tile_part> tile_parts(const byte_string& file) {
  const uint8_t box_type[] = {'j', 'p', '2', 'c'};
  const auto box = std::search(file.begin(), file.end(), std::begin(box_type), std::end(box_type));
  return code_stream(byte_string(box + std::ssize(box_type), file.end())).parts;
}

// Squared error per sample of the part [x0, x1) x [y0, y1) of a decoded picture.
double area_error(const pxcr_image* decoded, const pxcr_image* picture, const jpc_rect& area) {
  double sum = 0;
  for (int64_t y = area.y0; y < area.y1; ++y) {
    for (int64_t i = area.x0 * picture->channels; i < area.x1 * picture->channels; ++i) {
      const double error = sample_at(decoded, static_cast<int>(i), static_cast<int>(y)) -
                           sample_at(picture, static_cast<int>(i), static_cast<int>(y));
      sum += error * error;
    }
  }
  return sum / static_cast<double>(area.width() * area.height() * picture->channels);
}

// A tile's header does not shrink with the tile, and a sliver's once carried a QCC for its steps. Shared by
// area alone, such a tile once kept almost nothing for its packets and came out blank, the budget kept all
// the same. Edge tiles of 64 and 100 also suffered from bands one sample across weighed a thousandth of their
// neighbours', and from the bytes charged to cut passes beyond what decoders read. A sliver of 64 has about
// as many code blocks as a whole tile, each with its costs in the packet headers, and shared by area alone
// it kept too little for its passes.
TEST(EncodeRate, EveryTileLooksAboutAsGoodAsTheSameAreaOfAnUntiledFile) {
  struct tiled_case {
    pxcr_type type;
    int channels, depth, tile_side;
    double rate;
    jpc_rect picture;
    int32_t tile_x0 = 0, tile_y0 = 0;
    std::vector<double> layer_rates{};
    bool decoders_agree = true;
  };
  const tiled_case cases[] = {
      {PXCR_TYPE_U8, 3, 8, 310, 0.02, {0, 0, 320, 240}},  // 10 x 240 at the right
      {PXCR_TYPE_U8, 3, 8, 310, 0.05, {0, 0, 320, 240}},
      {PXCR_TYPE_U16, 1, 16, 310, 0.05, {13, 7, 333, 247}, 3, 2},  // 10 x 240, the grids apart
      {PXCR_TYPE_U8, 3, 8, 310, 0.05, {0, 0, 320, 240}, 0, 0, {0.02}},
      {PXCR_TYPE_U8, 3, 8, 64, 0.05, {0, 0, 320, 240}},
      {PXCR_TYPE_U8, 3, 8, 100, 0.05, {0, 0, 320, 240}},           // 20 x 40 at the corner
      {PXCR_TYPE_U16, 1, 16, 100, 0.05, {13, 7, 333, 247}, 3, 2},  // 30 x 45 at the corner
      {PXCR_TYPE_U16, 1, 16, 100, 0.02, {13, 7, 333, 247}, 3, 2},
      // 10 x 64 down the right. At 16 bits in tiles of 64 the two 9/7 inverses part by 2 in a few samples
      // near tile edges, with every pass kept as well, and FFmpeg's decoder gives ours there: no matter of
      // the budget, so not compared here.
      {PXCR_TYPE_U16, 1, 16, 64, 0.05, {13, 7, 333, 247}, 3, 2, {}, false},
      {PXCR_TYPE_U16, 1, 16, 64, 0.02, {13, 7, 333, 247}, 3, 2, {}, false},
  };
  for (const tiled_case& test : cases) {
    const int width = static_cast<int>(test.picture.width()),
              height = static_cast<int>(test.picture.height());
    SCOPED_TRACE(testing::Message() << width << " x " << height << ", tiles of " << test.tile_side);
    const pxcr_image_ptr picture = photograph_piece(test.type, test.channels, width, height, test.depth);
    jp2k_settings settings{.size = jp2k_grid(test.channels, test.picture), .params = irreversible};
    settings.coding.depth = static_cast<uint8_t>(test.depth - 1);
    settings.layer_rates = test.layer_rates;
    settings.rate = -1;
    settings.bytes = static_cast<int32_t>(width * height * test.channels * test.depth / 8 * test.rate);
    const byte_string untiled = jp2k_encoded(picture.get(), settings);

    jp2k_size_params& size = settings.size;
    size.xtsize = size.ytsize = test.tile_side;
    size.xtosize = test.tile_x0;
    size.ytosize = test.tile_y0;
    size.nxtiles = static_cast<int32_t>(jpc_ceil_div(test.picture.x1 - test.tile_x0, test.tile_side));
    size.nytiles = static_cast<int32_t>(jpc_ceil_div(test.picture.y1 - test.tile_y0, test.tile_side));
    const byte_string file = jp2k_encoded(picture.get(), settings);
    EXPECT_LE(std::ssize(file), settings.bytes);
    for (const tile_part& part : tile_parts(file)) {
      EXPECT_EQ(std::ranges::find(part.header, JPC_MARKER_QCC, &segment::code), part.header.end())
          << "tile " << part.tile << " has steps of its own";
    }
    for (int layers = 1; layers <= std::ssize(test.layer_rates) + 1; ++layers) {
      const pxcr_image_ptr whole = openjpeg_picture(openjpeg_decode(untiled, layers));
      const pxcr_image_ptr tiled = openjpeg_picture(openjpeg_decode(file, layers));
      ASSERT_TRUE(whole && tiled);
      for (int32_t tile = 0; tile < size.nxtiles * size.nytiles; ++tile) {
        jpc_rect rect = jpc_tile_rect(size, tile);
        rect = {rect.x0 - test.picture.x0, rect.y0 - test.picture.y0, rect.x1 - test.picture.x0,
                rect.y1 - test.picture.y0};
        EXPECT_LE(area_error(tiled.get(), picture.get(), rect),
                  6 * area_error(whole.get(), picture.get(), rect))
            << "tile " << tile << " in " << layers << " layers";
      }
    }
    // Cut passes end where their code intervals are reached: both decoders read them alike, up to the
    // rounding of the 9/7 inverse.
    if (!test.decoders_agree) continue;
    const std::vector<jp2k_plane> planes = jp2k_decoded_planes(file);
    ASSERT_FALSE(planes.empty());
    EXPECT_TRUE(same_samples(jp2k_image_of_planes(planes, planes[0].rect).get(),
                             openjpeg_picture(openjpeg_decode(file)).get(), 1));
  }
}

// Files of one tile that the encoder wrote before the tiles' shares left out what every tile needs. Those
// shares are exact for one tile, so such files must come out as they did, to the byte.
TEST(EncodeRate, AFileOfOneTileComesOutAsItAlwaysDid) {
  const auto rule = [](int x, int y, int c) { return (x * x / 5 + y * 3 + c * 60 + ((x ^ y) & 15)) & 255; };
  const pxcr_image_ptr rgb = make_picture(PXCR_TYPE_U8, 3, 96, 64, rule);
  const pxcr_image_ptr grey =
      make_picture(PXCR_TYPE_U16, 1, 37, 29, [&](int x, int y, int) { return rule(x, y, 0) * 257; });
  jp2k_settings colour{.size = jp2k_grid(3, {0, 0, 96, 64}), .params = irreversible, .rate = 0.1};
  colour.coding.depth = 7;
  jp2k_settings layered = colour;
  layered.layer_rates = {0.01, 0.02};
  jp2k_settings grey16{
      .size = jp2k_grid(1, {13, 7, 50, 36}), .params = {.wavemode = 0}, .rate = -1, .bytes = 600};
  grey16.coding.depth = 15;
  const std::tuple<const char*, const pxcr_image*, jp2k_settings> cases[] = {
      {"budget_rgb8.jp2", rgb.get(), colour},
      {"budget_layers.jp2", rgb.get(), layered},
      {"budget_grey16.jp2", grey.get(), grey16},
  };
  const std::filesystem::path fixtures =
      std::filesystem::path(__FILE__).parent_path().parent_path() / "fixtures";
  for (const auto& [name, picture, settings] : cases)
    EXPECT_TRUE(jp2k_encoded(picture, settings) == read_file(fixtures / name)) << name;
}

// Files of small tiles and slivers, in layers and lossless, as this encoder wrote them. However it seeks the
// passes of each layer, it must find the same ones, to the byte.
TEST(EncodeRate, AFileOfSmallTilesComesOutAsItAlwaysDid) {
  const pxcr_image_ptr rgb = photograph_piece(PXCR_TYPE_U8, 3, 48, 40);
  const pxcr_image_ptr grey = photograph_piece(PXCR_TYPE_U16, 1, 37, 29, 12);
  const jp2k_settings layered{.size = jp2k_grid(3, {0, 0, 48, 40}, 16),
                              .params = irreversible,
                              .layer_rates = {0.02, 0.05},
                              .rate = 0.1};
  jp2k_settings lossless{.size = jp2k_grid(1, {0, 0, 37, 29}, 16), .rate = 0.3};
  lossless.coding.depth = 11;
  const std::tuple<const char*, const pxcr_image*, jp2k_settings> cases[] = {
      {"small_tiles_rgb8.jp2", rgb.get(), layered},
      {"small_tiles_grey12.jp2", grey.get(), lossless},
  };
  const std::filesystem::path fixtures =
      std::filesystem::path(__FILE__).parent_path().parent_path() / "fixtures";
  for (const auto& [name, picture, settings] : cases)
    EXPECT_TRUE(jp2k_encoded(picture, settings) == read_file(fixtures / name)) << name;
}

TEST(EncodeRate, IrreversibleCodingWithoutALimitIsFineAtEveryDepthAndTileShape) {
  for (const int depth : {8, 12, 16}) {
    const pxcr_image_ptr picture = photograph_piece(PXCR_TYPE_U16, 3, 129, 130, depth);
    jp2k_settings settings{.size = {.xtsize = 128, .ytsize = 128}, .params = irreversible, .bytes = 1 << 24};
    settings.coding.depth = depth - 1;
    const byte_string file = jp2k_encoded(picture.get(), settings);
    EXPECT_GT(own_psnr(file, picture.get(), depth), 45)
        << depth;  // steps of two units allow no more in 8 bits
    EXPECT_GT(psnr(openjpeg_picture(openjpeg_decode(file)).get(), picture.get(), depth), 42) << depth;
    for_each_isa([&] { EXPECT_TRUE(jp2k_encoded(picture.get(), settings) == file); });
  }
}

TEST(EncodeRate, OnlyPassesOnTheConvexHullKeepASlope) {
  std::vector<jpc_coding_pass> passes;
  for (const auto& [end, distortion] :
       {std::pair{10, 100.0}, {20, 110.0}, {30, 105.0}, {40, 220.0}, {40, 250.0}, {50, 260.0}}) {
    passes.push_back({.end = end, .cumulative_distortion = distortion});
  }
  jpc_enc_rd_hull(passes);
  std::vector<double> slopes;
  for (const jpc_coding_pass& pass : passes) slopes.push_back(std::max(pass.slope, 0.0));
  EXPECT_EQ(slopes, (std::vector<double>{10, 0, 0, 0, 5, 1}));
}

TEST(EncodeRate, QuantisingEqualsIntegerDivision) {
  const jpc_encoder_component_config config{{.transform = JPC_WAVELET_97}};
  for (const int32_t step : {7, 60, 991, 1024, 2048}) {
    std::vector<int32_t> values;
    for (int32_t i = -3000; i <= 3000; ++i) values.insert(values.end(), {i, i * step, i * step - 1});
    std::vector<int32_t> cells = values;
    const jpc_sample_matrix matrix{
        .data = cells.data(), .rows = 1, .cols = static_cast<int32_t>(cells.size())};
    jpc_matrix_to_float(matrix);
    ASSERT_TRUE(jpc_enc_quantize(matrix, {.absolute = step, .range_bits = 16}, config));
    for (size_t i = 0; i < values.size(); ++i) ASSERT_EQ(cells[i], int64_t{values[i]} * 1024 / step / 16);
  }
}

}  // namespace
