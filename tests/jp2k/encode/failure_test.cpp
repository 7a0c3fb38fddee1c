/*
 * Drives the encoder into refusals, allocation failures, full or unseekable output and a bound on
 * heap use, and checks that each failure is reported. Bad settings must yield an empty file, while
 * a tile refused for bad input must leave the encoder ready to take that tile again. The memory
 * and medium tests share whole_job, which prepares its input images once and can then repeat the
 * same encode with a fault at a different point each time.
 */
#include <cmath>
#include <cstdio>

#include "checks.h"

namespace {

TEST(EncodeFailure, SettingsThatCannotBeSignalledOrDoNotFitTheImage) {
  using change = void (*)(jp2k_settings&);
  const change close_rates = [](jp2k_settings& s) { s.layer_rates = {0.5, 0.5001}; };
  // Each entry starts from default settings and spoils one aspect. With tiles of one unit, 300 x
  // 220 gives 66000 tiles, beyond the 65535 that a code stream can number. A code block height
  // exponent of 7 is legal alone, but with the default width exponent of 6 the sum is 13, over the
  // limit of 12.
  const change cases[] = {
      [](jp2k_settings& s) { s.mode = 4; },
      [](jp2k_settings& s) { s.mode = JP2K_MODE_COMPONENT; },                    // no component count
      [](jp2k_settings& s) { s.mode = JP2K_MODE_COMPONENT, s.size.csize = 1; },  // an image of three channels
      [](jp2k_settings& s) { s.size.csize = 4; },
      [](jp2k_settings& s) { s.size.xsize = 299; },
      [](jp2k_settings& s) { s.size.xosize = -2; },
      [](jp2k_settings& s) { s.size.xosize = INT32_MAX; },
      [](jp2k_settings& s) { s.size.xtosize = 1; },
      [](jp2k_settings& s) { s.size.yosize = s.size.ytsize = 8; },
      [](jp2k_settings& s) { s.size.xtsize = s.size.ytsize = 1; },  // 66000 tiles
      [](jp2k_settings& s) { s.mode = JP2K_MODE_TILE, s.size.xtsize = 301; },
      [](jp2k_settings& s) {
        s.mode = JP2K_MODE_TILE, s.size.xtsize = s.size.ytsize = INT32_MAX, s.rate = 1;
      },
      [](jp2k_settings& s) { s.mode = JP2K_MODE_TILE, s.size.nxtiles = INT32_MAX; },
      [](jp2k_settings& s) { s.size.csize = 3, (s.overrides[1] = s.coding).xstep = 2; },
      [](jp2k_settings& s) { s.size.csize = 3, s.overrides[3] = s.coding; },
      [](jp2k_settings& s) { s.overrides[-2] = s.coding; },
      [](jp2k_settings& s) { s.params.prgorder = 5; },
      close_rates,
      [](jp2k_settings& s) { s.layer_rates = {NAN}; },
      [](jp2k_settings& s) { s.layer_rates.resize(16384); },
      [](jp2k_settings& s) { s.coding.ystep = 0; },
      [](jp2k_settings& s) { s.coding.depth = 6; },          // the samples do not fit
      [](jp2k_settings& s) { s.coding.depth = 0x80 | 30; },  // nor do the exponents
      [](jp2k_settings& s) { s.coding.maxlvls = 33; },
      [](jp2k_settings& s) { s.coding.cbwexpn = 1; },
      [](jp2k_settings& s) { s.coding.cbhexpn = 7; },
      [](jp2k_settings& s) { s.coding.prcwexpn = 16; },
      [](jp2k_settings& s) { s.coding.prchexpn = 0; },
      [](jp2k_settings& s) { s.coding.ngbits = 8; },
      [](jp2k_settings& s) { s.coding.ngbits = 0; },
      [](jp2k_settings& s) {
        s.params.wavemode = 0, s.coding.maxlvls = 12, s.size.xtsize = 1 << 12;
      },  // a step of 0
  };
  const pxcr_image_ptr image =
      make_picture(PXCR_TYPE_U8, 3, 300, 220, [](int x, int, int) { return x < 150 ? 0 : 255; });
  // The untouched defaults must encode this picture, or the empty results below would prove
  // nothing about the changes.
  ASSERT_FALSE(jp2k_encoded(image.get()).empty());
  for (const change& apply : cases) {
    jp2k_settings settings;
    apply(settings);
    // The index comes from the element's address, which works only because the loop variable is a
    // reference into the array.
    EXPECT_TRUE(jp2k_encoded(image.get(), settings).empty()) << "case " << &apply - cases;
  }
}

TEST(EncodeFailure, LargeSamplesComeBackRightOrAreRefused) {
  for (const int32_t wavemode : {0, 1}) {
    for (int bits = 16; bits <= 31; ++bits) {
      // The shift is unsigned so that 31 bits work too: 2^31 - 1 is the largest int32_t. Samples
      // run from -top to top, so they need one bit more than the loop variable says.
      const int32_t top = (1u << bits) - 1;
      const pxcr_image_ptr image = make_picture(
          PXCR_TYPE_S32, 3, 16, 16, [&](int x, int y, int) { return x < 8 || y % 2 ? top : -top; });
      // Irreversible coding is given a budget of 2^20 bytes, since it is refused without one; 0
      // sets no budget for the reversible case.
      const byte_string file =
          jp2k_encoded(image.get(), {.params = {1, wavemode}, .bytes = wavemode ? 0 : 1 << 20});
      // Up to 23 bits reversibly and 18 irreversibly a file is required. Beyond that an empty file
      // is accepted, but a file that does come out must still decode correctly.
      EXPECT_TRUE(bits > (wavemode ? 23 : 18) || !file.empty()) << bits;
      if (file.empty()) continue;
      const std::vector<jp2k_plane> planes = jp2k_decoded_planes(file);
      ASSERT_FALSE(planes.empty());
      // Reversible samples must match exactly. Irreversible ones may be off by a fiftieth of the
      // peak: for 16 bits, 65535 / 50 = 1310.
      EXPECT_TRUE(same_samples(jp2k_image_of_planes(planes, planes[0].rect).get(), image.get(),
                               wavemode ? 0 : top / 50))
          << bits;
    }
  }
}

TEST(EncodeFailure, ATileThatCannotBeMadeFailsAndCanBeGivenAgain) {
  // A picture 24 wide in tiles of 8 makes tiles 0 to 2, so -1 and 3 lie just outside the range.
  const jp2k_settings settings =
      settings_for(jp2k_grid(2, {0, 0, 24, 8}, 8), JP2K_MODE_TILE | JP2K_MODE_COMPONENT);
  const std::vector<jp2k_plane> planes = jp2k_test_planes(settings);
  jp2k_encoding encoding;
  ASSERT_TRUE(encoding.apply(settings));
  for (const int tile : {0, 1, 2}) {  // the last one too, which would end the file
    std::vector<pxcr_image_ptr> images = jp2k_input_images(planes, settings, tile);
    // All three calls must fail: two for the tile index, the third because one single-channel
    // image cannot supply two components.
    EXPECT_FALSE(encoding.encode(images, -1) || encoding.encode(images, 3) ||
                 encoding.encode(images[0].get(), tile));
    for (pxcr_image* unfit :
         {pxcr_image_create_zeroed(PXCR_TYPE_F32, 1, 8, 8), pxcr_image_create_zeroed(PXCR_TYPE_U8, 1, 8, 7),
          static_cast<pxcr_image*>(nullptr)}) {
      // reset takes ownership of the raw pointer and frees the previous image. The three misfits
      // are a float type, a height of 7 where the tile has 8 rows, and no image.
      images[1].reset(unfit);
      EXPECT_FALSE(encoding.encode(images, tile));
    }
    EXPECT_TRUE(encoding.encode(jp2k_input_images(planes, settings, tile), tile));
  }
  // Had a refused call left bytes behind or used up its tile, the finished file would not decode
  // to the planes.
  expect_lossless(encoding.stream.bytes, planes);
}

// A small job with tiles, layers, an override, a change of parameters, and boxes on both sides.
struct whole_job {
  jp2k_settings settings = settings_for(jp2k_grid(3, {0, 0, 16, 8}, 8), JP2K_MODE_TILE);
  std::vector<pxcr_image_ptr> tiles[2];

  // The input images are built here, so run and file repeat only the encoder's work. The
  // irreversible variant needs a byte budget, hence the 900.
  explicit whole_job(int32_t wavemode) {
    settings.params.wavemode = wavemode;
    settings.layer_rates = {0.5};
    settings.bytes = wavemode ? 0 : 900;
    settings.coding.maxlvls = 1;
    (settings.overrides[1] = settings.coding).depth = 6;
    for (const int tile : {0, 1}) tiles[tile] = jp2k_input_images(jp2k_test_planes(settings), settings, tile);
  }

  // Stops at the first step that fails and returns false. Settings are applied a second time
  // between the tiles, so that path meets the injected faults as well.
  bool run(const jp2k_encoding& encoding) const {
    if (!encoding.apply(settings)) return false;
    for (const int32_t type : {0x75726C20 /* url */, 0x72657363 /* resc */}) {
      uint8_t payload[10] = {};
      const jp2k_box box{type, sizeof payload, payload};
      if (jp2k_encode_box(encoding.encoder, &box) != 0) return false;
    }
    return encoding.encode(tiles[0], 0) && encoding.apply(settings) && encoding.encode(tiles[1], 1);
  }

  byte_string file() const {
    jp2k_encoding encoding;
    return run(encoding) ? encoding.stream.bytes : byte_string();
  }
};

TEST(EncodeFailure, NoMemory) {
  for (const int32_t wavemode : {0, 1}) {
    const whole_job job(wavemode);
    // The reference is made before any allocation fails. Afterwards a run may give no file or this
    // exact one, but never a damaged file that passes for a success.
    const byte_string expected = job.file();
    fail_each_allocation([&] {
      const byte_string file = job.file();
      EXPECT_TRUE(file.empty() || file == expected);
      return !file.empty();
    });
  }
}

TEST(EncodeFailure, AFullMediumOrAFailingSeek) {
  const whole_job job(1);
  const auto size = std::ssize(job.file());
  ASSERT_GT(size, 0);
  // Every capacity from 0 to one byte short of the file must make the job fail, wherever in the
  // boxes, headers or packets the space runs out.
  for (int64_t capacity = 0; capacity < size; ++capacity) {
    jp2k_encoding encoding;
    encoding.stream.capacity = capacity;
    EXPECT_FALSE(job.run(encoding)) << capacity;
  }

  // Static storage lets the seek lambda reach the counter without a capture.
  static int seeks_to_failure;
  for (int failing = 0;; ++failing) {
    seeks_to_failure = failing;
    const jp2k_encoding encoding([](void* stream, int32_t offset, int32_t origin) {
      return seeks_to_failure-- == 0 ? -1 : memory_stream::seek(stream, offset, origin);
    });
    const bool succeeded = job.run(encoding);
    // The counter drops below 0 exactly when the failing seek was reached. If a job seeks three
    // times, failing = 0, 1 and 2 must each fail, and 3 leaves the counter at 0, succeeds and ends
    // the loop. A failed seek that went unreported would break the equality.
    ASSERT_EQ(succeeded, seeks_to_failure >= 0) << failing;
    if (succeeded) break;
  }
}

TEST(EncodeFailure, AStdioFileReportsItsResult) {
  const pxcr_image_ptr image = noise_picture(PXCR_TYPE_U16, 1, 30, 20, 16);
  const scratch_folder folder;
  // Writes to /dev/full fail for lack of space. Stdio may hold a file this small in its buffer, so
  // the error can stay hidden until a flush; the result has to show it before fclose.
  for (const std::string& path : {std::string(folder / "out.jp2"), std::string("/dev/full")}) {
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(file);
    // The result is 0 on success and 1 on failure, which compares directly with the bool.
    EXPECT_EQ(jp2k_encode_file(file, image.get()), path == "/dev/full");
    std::fclose(file);
  }
  EXPECT_EQ(read_file(folder / "out.jp2"), jp2k_encoded(image.get()));
}

TEST(EncodeMemory, TileModeNeedsNoMoreForMoreTiles) {
  const pxcr_image_ptr image = photograph_piece(PXCR_TYPE_U8, 3, 32, 32);
  // Encodes the same 32 x 32 image as every tile of one row and returns the highest heap use of
  // the whole run.
  const auto peak = [&](int32_t tiles) {
    return watch_heap([&] {
             const jp2k_encoding encoding;
             encoding.apply({.mode = JP2K_MODE_TILE, .size = {.nxtiles = tiles}, .rate = 0.3});
             for (int tile = 0; tile < tiles; ++tile) EXPECT_TRUE(encoding.encode(image.get(), tile));
           })
        .peak_bytes;
  };
  // Nothing grows with the tiles but the plan of each one's share of the budget: its header, empty packets
  // and code blocks, 16 bytes.
  EXPECT_LE(peak(200), peak(2) + 198 * 16);
}

}  // namespace
