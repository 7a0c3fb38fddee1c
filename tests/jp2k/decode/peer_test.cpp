// What OpenJPEG writes, across its options, against what it reads back itself.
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
