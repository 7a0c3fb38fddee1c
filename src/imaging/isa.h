// One source, three instruction sets.
//
// A hot kernel is written once, as plain loops over independent lanes or with the vector types below, and is
// marked PXCR_INLINE, as is everything that it calls. PXCR_VECTORISED(kernel(arguments)) then inlines the
// call into one function for each instruction set and runs the one chosen when the library was loaded:
//
//   PXCR_INLINE void halve_row(uint8_t* __restrict dst, const uint8_t* __restrict src, int n) { ... }
//   void pxcr_halve(uint8_t* dst, const uint8_t* src, int n) { PXCR_VECTORISED(halve_row(dst, src, n)); }
//
// Within the macro the constant `Isa` names the build, for a kernel that sizes its vectors by it. The choice
// costs a load and two predicted branches, so make it for a row or a block, not for a sample.
#pragma once

enum pxcr_isa { PXCR_ISA_BASELINE, PXCR_ISA_AVX2, PXCR_ISA_AVX512 };

// The widest set that both this processor and this build have.
pxcr_isa pxcr_best_isa();

// The set in use: pxcr_best_isa() from load time on. Tests lower it to compare the builds.
[[gnu::visibility("hidden")]] extern pxcr_isa pxcr_active_isa;

constexpr int pxcr_vector_bytes(pxcr_isa isa) { return 16 << isa; }

template <typename T, int Lanes>
using pxcr_lanes [[gnu::vector_size(Lanes * sizeof(T))]] = T;

#define PXCR_INLINE [[gnu::always_inline]] inline

#if defined(__x86_64__)

#define PXCR_AVX2_FEATURES "avx2,bmi,bmi2,lzcnt,popcnt,movbe"
#define PXCR_TARGET_AVX2 gnu::target(PXCR_AVX2_FEATURES)
#if defined(__clang__)
#define PXCR_TARGET_AVX512                                                          \
  gnu::target(PXCR_AVX2_FEATURES ",avx512f,avx512bw,avx512dq,avx512vl,avx512vbmi"), \
      clang::min_vector_width(512)
#else
#define PXCR_TARGET_AVX512 \
  gnu::target(PXCR_AVX2_FEATURES ",avx512f,avx512bw,avx512dq,avx512vl,avx512vbmi,prefer-vector-width=512")
#endif

template <typename Call>
[[gnu::flatten, gnu::noinline]] auto pxcr_run_baseline(const Call& call) {
  return call.template operator()<PXCR_ISA_BASELINE>();
}

template <typename Call>
[[PXCR_TARGET_AVX2, gnu::flatten]] auto pxcr_run_avx2(const Call& call) {
  return call.template operator()<PXCR_ISA_AVX2>();
}

template <typename Call>
[[PXCR_TARGET_AVX512, gnu::flatten]] auto pxcr_run_avx512(const Call& call) {
  return call.template operator()<PXCR_ISA_AVX512>();
}

template <pxcr_isa Widest = PXCR_ISA_AVX512, typename Call>
PXCR_INLINE auto pxcr_run_active(const Call& call) {
  if constexpr (Widest == PXCR_ISA_AVX512) {
    if (pxcr_active_isa == PXCR_ISA_AVX512) return pxcr_run_avx512(call);
  }
  if (pxcr_active_isa >= PXCR_ISA_AVX2) return pxcr_run_avx2(call);
  return pxcr_run_baseline(call);
}

#else

template <pxcr_isa Widest = PXCR_ISA_AVX512, typename Call>
PXCR_INLINE auto pxcr_run_active(const Call& call) {
  return call.template operator()<PXCR_ISA_BASELINE>();
}

#endif

#define PXCR_VECTORISED(...) \
  pxcr_run_active([&]<pxcr_isa Isa>() __attribute__((always_inline)) { return __VA_ARGS__; })

// For scalar code that only wants the bit instructions that come with AVX2. An AVX-512 build gains nothing,
// and tempts the compiler to park integers in vector registers.
#define PXCR_SCALAR_KERNEL(...) \
  pxcr_run_active<PXCR_ISA_AVX2>([&]<pxcr_isa Isa>() __attribute__((always_inline)) { return __VA_ARGS__; })
