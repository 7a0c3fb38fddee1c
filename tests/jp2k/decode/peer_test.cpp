// What OpenJPEG writes, across its options, against what it reads back itself.
#include <functional>

#include "code_streams.h"
#include "support/jp2k_planes.h"
#include "support/peer_openjpeg.h"

namespace {

TEST(Jp2kDecoder, AgreesWithOpenJpegAcrossItsOptions) {
  const pxcr_image_ptr picture = photograph_piece(PXCR_TYPE_U8, 3, 93, 70);
  for (const std::string options : {
           "",
           "-n 1 -mct 0",
           "-b 4,4 -r 40,20,10",
           "-b 1024,4 -d 131,77",
           "-t 32,32 -T 3,5 -d 9,7 -n 4 -PLT -TLM",
           "-t 32,32 -n 2 -TP C",
           "-t 5,3 -n 2 -d 1,1",
           "-p RLCP -r 30,10,1 -c [32,32],[16,8] -n 3 -SOP -EPH",
           "-p RPCL -r 30,10,1 -c [16,16] -n 4 -d 17,3 -TP R",
           "-p PCRL -r 30,1 -c [32,16] -n 4 -s 2,3",
           "-p CPRL -r 30,1 -c [16,16] -n 2 -t 50,50",
           "-c [4,4] -b 4,4 -n 2",  // 432 precincts in the highest resolution
           "-r 20,5,1 -POC T1=0,0,2,3,3,CPRL/T1=0,0,3,6,3,RLCP",
           "-M 1 -r 12,6,3,1",
           "-M 2",
           "-M 4 -r 9,3",
           "-M 8",
           "-M 17",
           "-M 32",
           "-M 63 -r 6,1",
           "-I -n 4",
           "-I -r 20,10 -t 40,40 -d 3,1 -n 3 -M 9",
       }) {
    SCOPED_TRACE(options);
    const byte_string file = opj_compress(picture.get(), options);
    const bool lossless = options.find("-r ") == std::string::npos && !options.starts_with("-I");
    const pxcr_image_ptr peers = openjpeg_picture(openjpeg_decode(file));
    const pxcr_image* expected = lossless ? picture.get() : peers.get();
    for_each_isa([&] {
      const pxcr_image_ptr image = jp2k_source(file).image();
      if (!options.starts_with("-I")) {
        EXPECT_TRUE(same_samples(image.get(), expected));
      } else {
        EXPECT_GE(psnr(image.get(), expected), 43);
      }
    });
  }
}

// Against the source, this decoder reads OpenJPEG's 9/7 files as well as OpenJPEG does, in one layer and in
// several, at every depth.
TEST(Jp2kDecoder, ReadsOpenJpegsIrreversibleFilesAsWellAsItDoes) {
  for (const int depth : {8, 12, 16}) {
    const pxcr_image_ptr picture =
        photograph_piece(depth > 8 ? PXCR_TYPE_U16 : PXCR_TYPE_U8, 3, 160, 120, depth);
    for (const std::vector<float>& ratios : {std::vector<float>{}, {40, 20, 10}}) {
      SCOPED_TRACE(testing::Message()
                   << depth << " bits, " << std::max<size_t>(ratios.size(), 1) << " layers");
      const byte_string file =
          openjpeg_encode(picture.get(), {.depth = depth, .irreversible = true, .ratios = ratios});
      const pxcr_image_ptr peers = openjpeg_picture(openjpeg_decode(file));
      const std::vector<jp2k_plane> planes = jp2k_decoded_planes(file);
      ASSERT_FALSE(planes.empty());
      EXPECT_GE(psnr(jp2k_image_of_planes(planes, planes[0].rect).get(), picture.get(), depth),
                psnr(peers.get(), picture.get(), depth) - 0.1);
    }
  }
}

TEST(Jp2kDecoder, StoresEveryDepthInItsImageType) {
  const struct {
    int depth, channels;
    pxcr_type type;
  } cases[] = {{1, 1, PXCR_TYPE_BIT}, {1, 3, PXCR_TYPE_BIT},  {2, 2, PXCR_TYPE_U8},   {8, 4, PXCR_TYPE_U8},
               {9, 1, PXCR_TYPE_S16}, {16, 3, PXCR_TYPE_S16}, {17, 2, PXCR_TYPE_S32}, {22, 1, PXCR_TYPE_S32}};
  for (const auto& [depth, channels, type] : cases) {
    SCOPED_TRACE(depth);
    const auto rule = [depth = depth](int x, int y, int c) {
      return ((x / 3 + y / 2 + c) * 0x2F0B9 & 0x3FFFFF) >> (22 - depth);
    };
    const pxcr_image_ptr picture = make_picture(PXCR_TYPE_S32, channels, 75, 21, rule);
    const pxcr_image_ptr image = jp2k_source(openjpeg_encode(picture.get(), {.depth = depth})).image();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->type, type);
    if (depth == 16) image->type = PXCR_TYPE_U16;
    EXPECT_TRUE(same_samples(image.get(), picture.get()));
  }
}

// Streams that break one small rule while they hold the whole picture, as encoders in the field write them.
// Where they are reversible, this decoder must read them as OpenJPEG does; where they are irreversible, as it
// reads the conforming stream that each was made from.
TEST(Jp2kDecoder, ReadsTheSlightlyBrokenStreamsThatPeersRead) {
  enum { MCT = 4 };  // in the body of COD
  const auto two_components = [](const pxcr_image* picture, const std::string& options) {
    const scratch_folder folder;
    const std::span<const uint8_t> samples(static_cast<const uint8_t*>(picture->data),
                                           2 * picture->width * picture->height);
    write_file(folder / "in.raw", byte_string(samples.begin(), samples.end()));
    const std::string size = std::to_string(picture->width) + "," + std::to_string(picture->height);
    const command_result result =
        folder.run("opj_compress -i in.raw -F " + size + ",2,8,u -o out.j2k " + options);
    EXPECT_EQ(result.status, 0) << result.output;
    return read_file(folder / "out.j2k");
  };
  const auto one_part_fewer = [](code_stream& s) {
    for (tile_part& part : s.parts) --part.count;
  };
  const auto repeat_cod_and_qcd = [](code_stream& s) {
    for (tile_part& part : s.parts) {
      if (part.index > 0)
        part.header = {{JPC_MARKER_COD, s[JPC_MARKER_COD]}, {JPC_MARKER_QCD, s[JPC_MARKER_QCD]}};
    }
  };
  const auto set_mct = [](code_stream& s) { s[JPC_MARKER_COD][MCT] = 1; };
  const auto uncounted = [](code_stream& s) {
    for (tile_part& part : s.parts) part.count = 0;
  };
  const pxcr_image_ptr colour = photograph_piece(PXCR_TYPE_U8, 3, 61, 45);
  const pxcr_image_ptr grey = photograph_piece(PXCR_TYPE_U8, 1, 61, 45);
  const pxcr_image_ptr pair = photograph_piece(PXCR_TYPE_U8, 2, 61, 45);
  const struct {
    const char* what;
    const pxcr_image* picture;
    std::string options;
    std::function<void(code_stream&)> change;
    int cut = 0;  // bytes taken off the end; -1: the picture's two channels are two components
  } cases[] = {
      {"a tile-part count one too low", colour.get(), "-TP R", one_part_fewer},
      {"a tile-part count one too low in each of several tiles", colour.get(), "-t 24,20 -TP R -n 4",
       one_part_fewer},
      {"the same, irreversible", colour.get(), "-I -t 24,20 -TP R -n 4", one_part_fewer},
      {"COD and QCD repeated in later tile-parts", colour.get(), "-t 32,32 -TP R", repeat_cod_and_qcd},
      {"the same, irreversible", colour.get(), "-I -t 32,32 -TP R -r 10,3", repeat_cod_and_qcd},
      {"a transform flag over one component", grey.get(), "-n 3", set_mct},
      {"a transform flag over two components", pair.get(), "-n 3", set_mct, -1},
      {"the same, irreversible", pair.get(), "-I -n 3", set_mct, -1},
      {"no EOC after uncounted tile-parts", colour.get(), "-t 24,20 -TP R -n 4", uncounted, 2},
      {"no EOC after a tile-part count one too low", colour.get(), "-t 24,20 -TP R -n 4", one_part_fewer, 2},
  };
  for (const auto& [what, picture, options, change, cut] : cases) {
    SCOPED_TRACE(what);
    const byte_string conforming =
        cut < 0 ? two_components(picture, options) : opj_compress(picture, options);
    code_stream stream(conforming);
    change(stream);
    const byte_string whole = stream.bytes();
    const byte_string broken(whole.begin(), whole.end() - std::max(cut, 0));

    // OpenJPEG calls a transform flag over too few components an error and reads on without the transform,
    // and calls a missing EOC an error: what it reads then is what it reads without those faults.
    const bool irreversible = options.starts_with("-I");
    const bool flag_only = stream[JPC_MARKER_COD] != code_stream(conforming)[JPC_MARKER_COD];
    const pxcr_image_ptr expected = irreversible
                                        ? jp2k_source(conforming).image()
                                        : openjpeg_picture(openjpeg_decode(flag_only ? conforming : whole));
    EXPECT_TRUE(same_samples(jp2k_source(broken).image().get(), expected.get()));

    const jp2k_source tiled(broken, JP2K_MODE_TILE);
    const jp2k_size_params size = tiled.size();
    const pxcr_image_ptr assembled(pxcr_image_create_zeroed(PXCR_TYPE_U8, picture->channels, 61, 45));
    for (int tile = size.nxtiles * size.nytiles - 1; tile >= 0; --tile) {
      pxcr_image place;
      const int x = tile % size.nxtiles * size.xtsize, y = tile / size.nxtiles * size.ytsize;
      pxcr_image_set_sub(&place, assembled.get(), x, y, std::min(size.xtsize, 61 - x),
                         std::min(size.ytsize, 45 - y));
      EXPECT_TRUE(tiled.decode_into(&place, tile)) << "tile " << tile;
    }
    EXPECT_TRUE(same_samples(assembled.get(), expected.get()));
  }
}

// A stream that breaks off within a tile-part keeps waiting for the tiles that wait for EOC, and so does one
// whose medium fails where EOC is due: only data that ends there stands for it.
TEST(Jp2kDecoder, RebuildsNoTileFromATilePartCutShort) {
  code_stream stream(opj_compress(photograph_piece(PXCR_TYPE_U8, 3, 61, 45).get(), "-TP R"));
  for (tile_part& part : stream.parts) part.count = 0;
  byte_string cut = stream.bytes();
  cut.resize(cut.size() - 2);
  EXPECT_TRUE(jp2k_source(cut).image());

  for (const int mode : {JP2K_MODE_COMPOSITE, JP2K_MODE_TILE}) {
    jp2k_source failing(cut, mode);
    failing.stream.fails_from = std::ssize(cut);
    EXPECT_FALSE(failing.image()) << mode;
  }
  cut.resize(cut.size() - 1);
  EXPECT_FALSE(jp2k_source(cut).image());
}

// Its encoder announces more passes for some code blocks than their bit-planes hold, and OpenJPEG, which
// reads every packet of it, takes them in codeword segments of at most 109 passes. Both decoders then agree
// within a rounding of the float arithmetic; packets out of step would put them hundreds apart.
TEST(Jp2kDecoder, ReadsEveryPacketOfAStreamWithPassesBeyondItsBitPlanes) {
  SKIP_WITHOUT_CORPUS("jpeg2000");
  const byte_string file = read_file(corpus_path("jpeg2000/kodak_2layers_lrcp.j2c"));
  const pxcr_image_ptr image = jp2k_source(file).image();
  const pxcr_image_ptr peers = openjpeg_picture(openjpeg_decode(file));
  EXPECT_TRUE(same_samples(image.get(), peers.get(), 1));
}

// Step sizes go with the precision, so the same coefficients make a deeper picture, beside whose samples ten
// fraction bits would not fit.
TEST(Jp2kDecoder, KeepsDeepIrreversibleSamplesInRange) {
  code_stream stream(opj_compress(photograph_piece(PXCR_TYPE_U8, 3, 40, 40).get(), "-I -n 3"));
  const pxcr_image_ptr shallow = jp2k_source(stream.bytes()).image();
  for (const int from_end : {3, 6, 9}) stream[JPC_MARKER_SIZ].end()[-from_end] += 18;
  const pxcr_image_ptr deep = jp2k_source(stream.bytes()).image();
  ASSERT_TRUE(deep);
  const auto top_bits = [&](int x, int y, int c) { return sample_at(deep.get(), 3 * x + c, y) >> 18; };
  EXPECT_TRUE(same_samples(make_picture(PXCR_TYPE_U8, 3, 40, 40, top_bits).get(), shallow.get(), 1));
}

}  // namespace
