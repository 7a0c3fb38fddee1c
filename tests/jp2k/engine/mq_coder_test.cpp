/*
 * Round-trips bytes through the MQ encoder and decoder, most significant bit first, with one
 * adaptive context on each side. Both helpers must start that context in the same state and take
 * the bits in the same order, since the decoder repeats the encoder's adaptation. One test holds
 * them to a fixed sequence, the other to skewed random data whose coded bytes are inspected too.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "jp2k/engine/mq_decoder.h"
#include "jp2k/engine/mq_encoder.h"

namespace {

using byte_list = std::vector<uint8_t>;

byte_list encode_bits(const byte_list& data, bool predictable) {
  byte_list coded(2 * data.size() + 8);
  jpc_mq_prob_state context = jpc_mq_state(0, 0);
  // Coding starts at index 1, which keeps a byte of the array in front of the first coded one; the
  // result leaves it out.
  jpc_mq_encoder mq = jpc_mq_encoder_start(&coded[1]);
  for (const uint8_t byte : data) {
    for (int bit = 7; bit >= 0; --bit) jpc_mq_encode_symbol(mq, context, byte >> bit & 1);
  }
  return {&coded[1], jpc_mq_encoder_terminate(mq, predictable)};
}

byte_list decode_bits(const byte_list& coded, size_t size) {
  byte_list data(size);
  jpc_mq_prob_state context = jpc_mq_state(0, 0);
  jpc_mq_decoder mq = jpc_mq_decoder_start(coded);
  for (uint8_t& byte : data) {
    for (int bit = 0; bit < 8; ++bit) byte = byte << 1 | jpc_mq_decode_symbol(mq, context);
  }
  return data;
}

// The same coder serves JBIG2, whose standard has a test sequence (T.88 H.2).
TEST(MqCoder, CodesTheStandardsTestSequence) {
  const byte_list data = {0x00, 0x02, 0x00, 0x51, 0x00, 0x00, 0x00, 0xC0, 0x03, 0x52, 0x87,
                          0x2A, 0xAA, 0xAA, 0xAA, 0xAA, 0x82, 0xC0, 0x20, 0x00, 0xFC, 0xD7,
                          0x9E, 0xF6, 0xBF, 0x7F, 0xED, 0x90, 0x4F, 0x46, 0xA3, 0xBF};
  const byte_list coded = {0x84, 0xC7, 0x3B, 0xFC, 0xE1, 0xA1, 0x43, 0x04, 0x02, 0x20,
                           0x00, 0x00, 0x41, 0x0D, 0xBB, 0x86, 0xF4, 0x31, 0x7F, 0xFF,
                           0x88, 0xFF, 0x37, 0x47, 0x1A, 0xDB, 0x6A, 0xDF};
  EXPECT_EQ(encode_bits(data, false), coded);
  EXPECT_EQ(decode_bits(coded, data.size()), data);
}

TEST(MqCoder, SegmentsHoldNoMarkerAndDecodeUnderEitherTermination) {
  std::mt19937 random(1);
  for (int trial = 0; trial < 4000; ++trial) {
    byte_list data(trial % 200, 0xFF);
    for (uint8_t& byte : data) {
      // Each AND halves the share of 1-bits, from 1/2 after one to 1/128 after seven.
      for (int i = 0; i <= trial % 7; ++i) byte &= random();
    }
    byte_list coded = encode_bits(data, trial & 1);
    ASSERT_EQ(decode_bits(coded, data.size()), data) << trial;
    coded.push_back(0xFF);  // what follows may be anything
    // The 0xFF appended above also catches a segment that itself ends in 0xFF.
    for (size_t i = 1; i < coded.size(); ++i) ASSERT_FALSE(coded[i - 1] == 0xFF && coded[i] >= 0x90) << trial;
  }
  EXPECT_TRUE(encode_bits({}, true).empty());
}

}  // namespace
