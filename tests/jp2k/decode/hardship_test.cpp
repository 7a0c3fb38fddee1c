// Input that ends early, trickles in or breaks, and memory that runs out.
#include "code_streams.h"
#include "support/peer_openjpeg.h"

namespace {

// Runs each test with the reversible and the irreversible transform. The picture is 20 wide and
// the tiles 12, so there are two tiles.
class Jp2kHardship : public testing::TestWithParam<bool> {
 protected:
  const pxcr_image_ptr picture = photograph_piece(PXCR_TYPE_U8, 3, 20, 12);
  const byte_string file =
      openjpeg_encode(picture.get(), {.irreversible = GetParam(), .ratios = {2, 1}, .tile_side = 12});
  // The decoder's own full result is the yardstick, because the irreversible transform need not
  // give back the picture.
  const pxcr_image_ptr whole = jp2k_source(file).image();
};

TEST_P(Jp2kHardship, ACutFileSucceedsFromItsFirstPacketDataOn) {
  const byte_string sod = big_endian(JPC_MARKER_SOD, 2);
  // The offset just past the first SOD marker, where packet data begins.
  const size_t data_start =
      std::search(file.begin(), file.end(), sod.begin(), sod.end()) - file.begin() + sod.size();
  for (size_t length = 0; length < file.size(); ++length) {
    const jp2k_source source({file.begin(), file.begin() + length});
    while (jp2k_decode_box_next(source.decoder)) continue;
    const pxcr_image_ptr image = source.image();
    // One byte of packet data is enough for an image, and anything less must give none.
    ASSERT_EQ(image != nullptr, length > data_start) << length;
    // Here at most the closing marker is missing, which costs no samples.
    if (length >= file.size() - JPC_MARKER_SIZE) {
      EXPECT_TRUE(same_samples(image.get(), whole.get()));
    }
  }
}

TEST_P(Jp2kHardship, ShortReadsAreNotTheEnd) {
  jp2k_source source(file);
  // Every read now delivers a single piece. The decoder has to ask again rather than take a short
  // read for the end.
  source.stream.piece_limit = 1;
  EXPECT_TRUE(same_samples(source.image().get(), whole.get()));
}

TEST_P(Jp2kHardship, AMediumThatBreaksFailsTheDecodeEvenAfterATile) {
  // Reports -1 where the memory stream would report its end, so the missing last 10 bytes look
  // like a failed medium. As a plain cut, the same loss would still give an image.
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

// Whichever allocation fails, the outcome must be complete or absent: no decoder, no boxes or all
// 6, no image or the whole one.
TEST_P(Jp2kHardship, AnyAllocationMayFail) {
  fail_each_allocation([&] {
    const jp2k_source source(file);
    if (!source.decoder) return false;
    // Nine times the raw size restricts nothing here, so the image must still equal the unlimited
    // one.
    jp2k_decode_set_rate(source.decoder, 9, 0);
    int boxes = 0;
    while (jp2k_decode_box_next(source.decoder)) ++boxes;
    EXPECT_TRUE(boxes == 0 || boxes == 6) << boxes;
    const pxcr_image_ptr image = source.image();
    if (image) {
      EXPECT_TRUE(same_samples(image.get(), whole.get()));
    }
    // Reports success only if both steps worked, since the listing can fail and the decode after
    // it still succeed.
    return image && boxes > 0;
  });
}

INSTANTIATE_TEST_SUITE_P(Irreversible, Jp2kHardship, testing::Bool());

TEST(Jp2kDecoder, NeedsTheMemoryOfOneTileInTileMode) {
  const pxcr_image_ptr picture = photograph_piece(PXCR_TYPE_U8, 3, 512, 512);
  const jp2k_source source(openjpeg_encode(picture.get(), {.ratios = {40}, .tile_side = 64}), JP2K_MODE_TILE);
  // The raw picture takes 512 * 512 * 3 = 786432 bytes, three times the bound of 262144. Tile 63
  // is the last of the 8 x 8 grid, so the tiles before it must not pile up in memory.
  EXPECT_LT(watch_heap([&] { EXPECT_TRUE(source.image(63)); }).peak_bytes, 256 << 10);
}

// The source is set up before the watch starts, so the peak covers the decode alone.
int64_t peak_of_decode(const byte_string& file, pxcr_image_ptr& image) {
  const jp2k_source source(file);
  return watch_heap([&] { image = source.image(); }).peak_bytes;
}

// The twins with every count right: one tile-part to a tile, and two. Their pictures are the same.
struct counted_twins {
  // Must stay declared before the peaks: members are initialised in order of declaration, and
  // computing the peaks assigns these images.
  pxcr_image_ptr one_image, two_image;
  int64_t one_peak, two_peak;

  counted_twins(const tile_shape& shape, const tile_layouts& layouts)
      : one_peak(peak_of_decode(tiles_of(shape, layouts.one_each), one_image)),
        two_peak(peak_of_decode(tiles_of(shape, layouts.two_each), two_image)) {}
};

// 16384 precincts in each tile, of which each tile-part fills one. Tiles that must wait for their next
// tile-part keep only the precincts that their packets reached, in any layout.
TEST(Jp2kDecoder, TilesThatWaitHoldWhatTheirPacketsFilled) {
  // 128 * 128 gives the 16384 precincts of a tile.
  const tile_shape shape = {128, 1, 0, true};
  const tile_layouts layouts;
  const counted_twins twins(shape, layouts);
  const auto& [one_image, two_image, one_peak, two_peak] = twins;
  ASSERT_TRUE(one_image && two_image);
  const struct {
    const char* what;
    const std::vector<tile_part>& parts;
    int64_t twin_peak;
  } cases[] = {
      {"the last tile's extra tile-part", layouts.last_uncounted, one_peak},
      {"no tile-part counts", layouts.no_counts, two_peak},
      {"tile-parts interleaved across tiles", layouts.interleaved, two_peak},
  };
  for (const auto& layout : cases) {
    pxcr_image_ptr image;
    // Twice the peak of the twin leaves room for bookkeeping, but not for waiting tiles that hold
    // all their precincts.
    EXPECT_LT(peak_of_decode(tiles_of(shape, layout.parts), image), 2 * layout.twin_peak) << layout.what;
    EXPECT_TRUE(same_samples(image.get(), one_image.get())) << layout.what;
  }
}

// Each tile holds 4 components of 6 resolutions, far more than its samples. Where the counts are missing, too
// low or too high, each tile is still reconstructed after its last tile-part, once the walk ahead has found
// the end that the pass will find. Where it finds another end, the tiles wait, and the decode ends as it
// would.
TEST(Jp2kDecoder, TilesWithoutTrustedCountsAreRebuiltAfterTheirLastTilePart) {
  const tile_shape shape = {16, 4, 5, false};
  const tile_layouts layouts;
  const counted_twins twins(shape, layouts);
  const auto& [one_image, two_image, one_peak, two_peak] = twins;
  ASSERT_TRUE(one_image && two_image);

  const byte_string no_counts = tiles_of(shape, layouts.no_counts);
  // Ends exactly where EOC would begin. The next variant loses one byte more and so cuts into the
  // last tile-part.
  const byte_string without_eoc(no_counts.begin(), no_counts.end() - JPC_MARKER_SIZE);
  const byte_string cut(no_counts.begin(), no_counts.end() - JPC_MARKER_SIZE - 1);
  // A complete COM segment without text: its length of 4 covers the length field and the 2-byte
  // registration value.
  const byte_string comment_for_eoc = without_eoc + big_endian(JPC_MARKER_COM, 2) + big_endian(4, 2) +
                                      big_endian(1, 2) + big_endian(JPC_MARKER_EOC, 2);
  std::vector<tile_part> last_runs_to_eoc = layouts.no_counts, counts_high = layouts.one_each;
  // A tile-part length of 0 means that the data runs up to EOC, so the end cannot be computed from
  // the lengths alone.
  last_runs_to_eoc.back().stated_length = 0;
  for (tile_part& part : counts_high) part.count = 2;
  const byte_string last_without_length = tiles_of(shape, last_runs_to_eoc);
  const byte_string last_without_eoc(last_without_length.begin(),
                                     last_without_length.end() - JPC_MARKER_SIZE);
  const struct {
    const char* what;
    // Some rows bind this to a temporary, which lives as long as the table because the struct is
    // an aggregate initialised with braces. With a constructor the reference would dangle.
    const byte_string& file;
    int64_t twin_peak;
    bool decodes;
  } cases[] = {
      {"the last tile's extra tile-part", tiles_of(shape, layouts.last_uncounted), one_peak, true},
      {"no tile-part counts", no_counts, two_peak, true},
      {"no counts, and the data ends where EOC is due", without_eoc, two_peak, true},
      {"no counts, and the data ends within the last tile-part", cut, two_peak, false},
      {"no counts, and a COM segment where EOC is due", comment_for_eoc, two_peak, false},
      {"no counts, and the last tile-part runs to EOC", last_without_length, two_peak, true},
      {"no counts, and the last tile-part runs to the end without EOC", last_without_eoc, two_peak, false},
      {"counts of two where each tile has one", tiles_of(shape, counts_high), one_peak, true},
  };
  for (const auto& layout : cases) {
    pxcr_image_ptr image;
    const int64_t peak = peak_of_decode(layout.file, image);
    ASSERT_EQ(image != nullptr, layout.decodes) << layout.what;
    // A refused file has no picture to compare, and its peak says nothing.
    if (!layout.decodes) continue;
    EXPECT_LT(peak, 2 * layout.twin_peak) << layout.what;
    EXPECT_TRUE(same_samples(image.get(), one_image.get())) << layout.what;
  }
}

}  // namespace
