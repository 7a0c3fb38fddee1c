// The adaptive probability model of the MQ coder (T.800 C.2.5), and the 19 contexts that tier-1 keeps of it.
#pragma once

#include <array>
#include <cstdint>

#include "imaging/imaging.h"

// Qe in the top 16 bits, where both coders keep their interval; in the low byte, twice the row of T.800
// Table C.2 plus the more probable symbol (MPS). A context holds the whole word, not an index, which takes a
// look-up off the path from one symbol to the next.
using jpc_mq_prob_state = uint64_t;

constexpr uint64_t jpc_mq_qe(jpc_mq_prob_state state) { return state & ~uint64_t{0xFF}; }
constexpr uint32_t jpc_mq_mps(jpc_mq_prob_state state) { return state & 1; }

// The interval is kept at or above this: 0.75 in the coder's scale.
constexpr uint64_t JPC_MQ_MIN_INTERVAL = uint64_t{1} << 63;

struct jpc_mq_table_row {
  uint16_t qe;
  uint8_t after_mps;
  uint8_t after_lps;
  bool lps_switches = false;
};

constexpr jpc_mq_table_row jpc_mq_table[] = {
    {0x5601, 1, 1, true}, {0x3401, 2, 6},       {0x1801, 3, 9},   {0x0AC1, 4, 12},  {0x0521, 5, 29},
    {0x0221, 38, 33},     {0x5601, 7, 6, true}, {0x5401, 8, 14},  {0x4801, 9, 14},  {0x3801, 10, 14},
    {0x3001, 11, 17},     {0x2401, 12, 18},     {0x1C01, 13, 20}, {0x1601, 29, 21}, {0x5601, 15, 14, true},
    {0x5401, 16, 14},     {0x5101, 17, 15},     {0x4801, 18, 16}, {0x3801, 19, 17}, {0x3401, 20, 18},
    {0x3001, 21, 19},     {0x2801, 22, 19},     {0x2401, 23, 20}, {0x2201, 24, 21}, {0x1C01, 25, 22},
    {0x1801, 26, 23},     {0x1601, 27, 24},     {0x1401, 28, 25}, {0x1201, 29, 26}, {0x1101, 30, 27},
    {0x0AC1, 31, 28},     {0x09C1, 32, 29},     {0x08A1, 33, 30}, {0x0521, 34, 31}, {0x0441, 35, 32},
    {0x02A1, 36, 33},     {0x0221, 37, 34},     {0x0141, 38, 35}, {0x0111, 39, 36}, {0x0085, 40, 37},
    {0x0049, 41, 38},     {0x0025, 42, 39},     {0x0015, 43, 40}, {0x0009, 44, 41}, {0x0005, 45, 42},
    {0x0001, 45, 43},     {0x5601, 46, 46}};

constexpr jpc_mq_prob_state jpc_mq_state(int row, int mps) {
  return uint64_t{jpc_mq_table[row].qe} << 48 | (2 * row + mps);
}

constexpr int JPC_MQ_STATE_COUNT = 2 * std::size(jpc_mq_table);

// Where a state goes when its symbol renormalises: by the state's low byte, after an MPS and after an LPS.
inline constexpr auto jpc_mq_states =
    make_table<std::array<jpc_mq_prob_state, 2>, JPC_MQ_STATE_COUNT>([](int i) {
      const jpc_mq_table_row& row = jpc_mq_table[i / 2];
      return std::array{jpc_mq_state(row.after_mps, i % 2),
                        jpc_mq_state(row.after_lps, i % 2 != row.lps_switches)};
    });

// `a < b ? if_below : otherwise`, never as a branch: coded data is by design as hard to predict as can be.
PXCR_INLINE uint64_t jpc_mq_select(uint64_t a, uint64_t b, uint64_t if_below, uint64_t otherwise) {
#if defined(__x86_64__)
  asm("cmp %2, %1\n\tcmovb %3, %0" : "+r"(otherwise) : "r"(a), "r"(b), "r"(if_below) : "cc");
  return otherwise;
#else
  return a < b ? if_below : otherwise;
#endif
}

// The state after a symbol that left the interval at `narrowed`.
PXCR_INLINE jpc_mq_prob_state jpc_mq_adapt(jpc_mq_prob_state state, uint32_t is_lps, uint64_t narrowed) {
  return jpc_mq_select(narrowed, JPC_MQ_MIN_INTERVAL, jpc_mq_states[state & 0xFF][is_lps], state);
}

enum jpc_t1_context : uint8_t {
  JPC_CONTEXT_RUN = 0,
  JPC_CONTEXT_ZERO = 1,     // nine, by the significant neighbours
  JPC_CONTEXT_REFINE = 10,  // a sample's first refinement without and with such neighbours; a later one
  JPC_CONTEXT_SIGN = 13,    // five, by the neighbours' signs
  JPC_CONTEXT_UNIFORM = 18,
  JPC_CONTEXT_COUNT
};

using jpc_mq_contexts = std::array<jpc_mq_prob_state, JPC_CONTEXT_COUNT>;

// T.800 Table D.7.
inline void jpc_mq_reset_contexts(jpc_mq_contexts& contexts) {
  contexts.fill(jpc_mq_state(0, 0));
  contexts[JPC_CONTEXT_RUN] = jpc_mq_state(3, 0);
  contexts[JPC_CONTEXT_ZERO] = jpc_mq_state(4, 0);
  contexts[JPC_CONTEXT_UNIFORM] = jpc_mq_state(46, 0);
}
