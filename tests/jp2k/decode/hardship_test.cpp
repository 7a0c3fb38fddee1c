// Input that ends early, trickles in or breaks, and memory that runs out.
#include "code_streams.h"
#include "support/peer_openjpeg.h"

namespace {

class Jp2kHardship : public testing::TestWithParam<bool> {
 protected:
  const pxcr_image_ptr picture = photograph_piece(PXCR_TYPE_U8, 3, 20, 12);
  const byte_string file =
      openjpeg_encode(picture.get(), {.irreversible = GetParam(), .ratios = {2, 1}, .tile_side = 12});
  const pxcr_image_ptr whole = jp2k_source(file).image();
};

TEST_P(Jp2kHardship, ACutFileSucceedsFromItsFirstPacketDataOn) {
  const byte_string sod = big_endian(JPC_MARKER_SOD, 2);
  const size_t data_start =
      std::search(file.begin(), file.end(), sod.begin(), sod.end()) - file.begin() + sod.size();
  for (size_t length = 0; length < file.size(); ++length) {
    const jp2k_source source({file.begin(), file.begin() + length});
    while (jp2k_decode_box_next(source.decoder)) continue;
    const pxcr_image_ptr image = source.image();
    ASSERT_EQ(image != nullptr, length > data_start) << length;
    if (length >= file.size() - JPC_MARKER_SIZE) {
      EXPECT_TRUE(same_samples(image.get(), whole.get()));
    }
  }
}

TEST_P(Jp2kHardship, ShortReadsAreNotTheEnd) {
  jp2k_source source(file);
  source.stream.piece_limit = 1;
  EXPECT_TRUE(same_samples(source.image().get(), whole.get()));
}

TEST_P(Jp2kHardship, AMediumThatBreaksFailsTheDecodeEvenAfterATile) {
  const auto read = [](void* buffer, int32_t size, int32_t count, void* handle) {
    const int32_t delivered = memory_stream::read(buffer, size, count, handle);
    return delivered > 0 ? delivered : -1;
  };
  memory_stream stream = {{file.begin(), file.end() - 10}};
  const jp2k_io_callbacks callbacks = {&stream, read, nullptr, memory_stream::seek};
  jp2k_decoder* decoder = nullptr;
  ASSERT_EQ(jp2k_decode_init(&decoder, &callbacks), 0);
  EXPECT_FALSE(jp2k_decode({}, decoder, 0));
  jp2k_decode_free(decoder);
}

TEST_P(Jp2kHardship, AnyAllocationMayFail) {
  fail_each_allocation([&] {
    const jp2k_source source(file);
    if (!source.decoder) return false;
    jp2k_decode_set_rate(source.decoder, 9, 0);
    int boxes = 0;
    while (jp2k_decode_box_next(source.decoder)) ++boxes;
    EXPECT_TRUE(boxes == 0 || boxes == 6) << boxes;
    const pxcr_image_ptr image = source.image();
    if (image) {
      EXPECT_TRUE(same_samples(image.get(), whole.get()));
    }
    return image && boxes > 0;
  });
}

INSTANTIATE_TEST_SUITE_P(Irreversible, Jp2kHardship, testing::Bool());

TEST(Jp2kDecoder, NeedsTheMemoryOfOneTileInTileMode) {
  const pxcr_image_ptr picture = photograph_piece(PXCR_TYPE_U8, 3, 512, 512);
  const jp2k_source source(openjpeg_encode(picture.get(), {.ratios = {40}, .tile_side = 64}), JP2K_MODE_TILE);
  EXPECT_LT(watch_heap([&] { EXPECT_TRUE(source.image(63)); }).peak_bytes, 256 << 10);
}

}  // namespace
