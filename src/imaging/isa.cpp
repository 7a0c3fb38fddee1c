#include "imaging/isa.h"

pxcr_isa pxcr_best_isa() {
#if defined(__x86_64__)
  __builtin_cpu_init();
  // Every processor with AVX2 and BMI2 also has LZCNT and MOVBE, which not every compiler can ask for.
  if (!__builtin_cpu_supports("avx2") || !__builtin_cpu_supports("bmi") || !__builtin_cpu_supports("bmi2")) {
    return PXCR_ISA_BASELINE;
  }
  // VBMI brings the byte shuffles that three-channel pixels need. The few processors that have AVX-512
  // without it also slow their clock for it, and are better served by AVX2.
  const bool wide = __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512dq") &&
                    __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512vbmi");
  return wide ? PXCR_ISA_AVX512 : PXCR_ISA_AVX2;
#else
  return PXCR_ISA_BASELINE;
#endif
}

pxcr_isa pxcr_active_isa = pxcr_best_isa();
