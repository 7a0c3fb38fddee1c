#include "jp2k/engine/mct.h"

#include <bit>

#include "imaging/imaging.h"

namespace {

// Unsigned, so that sums wrap around.
struct pixel {
  uint32_t c0, c1, c2;
};

PXCR_INLINE uint32_t floor_quarter(uint32_t value) { return static_cast<int32_t>(value) >> 2; }

// Factor * value / 1024, truncated toward zero. Splitting the magnitude keeps it exact in 32-bit lanes.
template <int32_t Factor>
PXCR_INLINE uint32_t term(uint32_t value) {
  constexpr uint32_t factor = jpc_magnitude(Factor);
  const uint32_t magnitude = jpc_magnitude(value);
  const uint32_t product =
      jpc_with_sign(factor * (magnitude / 1024) + factor * (magnitude % 1024) / 1024, value);
  return Factor < 0 ? -product : product;
}

PXCR_INLINE pixel forward_rct(uint32_t r, uint32_t g, uint32_t b) {
  return {floor_quarter(r + 2 * g + b), b - g, r - g};
}

PXCR_INLINE pixel inverse_rct(uint32_t y, uint32_t u, uint32_t v) {
  const uint32_t g = y - floor_quarter(u + v);
  return {v + g, g, u + g};
}

// The inverse factors of T.800 G.3 times 1024, truncated, as the files that this library wrote before it took
// the standard's 9/7 constants need them.
PXCR_INLINE pixel inverse_early_ict(uint32_t y, uint32_t cb, uint32_t cr) {
  return {y + term<1435>(cr), y + term<-352>(cb) + term<-731>(cr), y + term<1814>(cb)};
}

// The factors of T.800 G.3 (equations G-5 and G-6), on cells that hold floats: at 16 bits a colour difference
// reaches 2^15, where factors of 1/1024 would be off by whole steps. Each product and sum is rounded to
// single precision.
PXCR_INLINE float real(uint32_t cell) { return std::bit_cast<float>(cell); }
PXCR_INLINE uint32_t cell(float value) { return std::bit_cast<uint32_t>(value); }

PXCR_INLINE pixel forward_ict(uint32_t r, uint32_t g, uint32_t b) {
  const float red = real(r), green = real(g), blue = real(b);
  return {cell(0.299f * red + 0.587f * green + 0.114f * blue),
          cell(-0.16875f * red - 0.33126f * green + 0.5f * blue),
          cell(0.5f * red - 0.41869f * green - 0.08131f * blue)};
}

PXCR_INLINE pixel inverse_ict(uint32_t y, uint32_t cb, uint32_t cr) {
  const float luma = real(y), blue = real(cb), red = real(cr);
  return {cell(luma + 1.402f * red), cell(luma - 0.34413f * blue - 0.71414f * red),
          cell(luma + 1.772f * blue)};
}

template <auto Transform>
PXCR_INLINE void transform_row(int32_t* __restrict c0, int32_t* __restrict c1, int32_t* __restrict c2,
                               int32_t count) {
  for (int32_t x = 0; x < count; ++x) {
    const pixel result = Transform(c0[x], c1[x], c2[x]);
    c0[x] = result.c0;
    c1[x] = result.c1;
    c2[x] = result.c2;
  }
}

template <auto Transform>
void transform(const jpc_sample_matrix& m0, const jpc_sample_matrix& m1, const jpc_sample_matrix& m2) {
  for (int32_t y = 0; y < m0.rows; ++y) {
    PXCR_VECTORISED(transform_row<Transform>(jpc_matrix_row(m0, y), jpc_matrix_row(m1, y),
                                             jpc_matrix_row(m2, y), m0.cols));
  }
}

}  // namespace

void jpc_mct_forward_rct(const jpc_sample_matrix& m0, const jpc_sample_matrix& m1,
                         const jpc_sample_matrix& m2) {
  transform<forward_rct>(m0, m1, m2);
}

void jpc_mct_inverse_rct(const jpc_sample_matrix& m0, const jpc_sample_matrix& m1,
                         const jpc_sample_matrix& m2) {
  transform<inverse_rct>(m0, m1, m2);
}

void jpc_mct_forward_ict(const jpc_sample_matrix& m0, const jpc_sample_matrix& m1,
                         const jpc_sample_matrix& m2) {
  transform<forward_ict>(m0, m1, m2);
}

void jpc_mct_inverse_ict(const jpc_sample_matrix& m0, const jpc_sample_matrix& m1,
                         const jpc_sample_matrix& m2) {
  transform<inverse_ict>(m0, m1, m2);
}

void jpc_mct_inverse_early_ict(const jpc_sample_matrix& m0, const jpc_sample_matrix& m1,
                               const jpc_sample_matrix& m2) {
  transform<inverse_early_ict>(m0, m1, m2);
}

int32_t jpc_mct_synthesis_weight(int kind, int component) {
  constexpr int32_t ict_weights[] = {1773, 1848, 1611};  // the roots of 3, 3.2584 and 2.4755
  constexpr int32_t rct_weights[] = {1773, 849, 849};    // of 3 and 0.6875
  if (component < 0 || component > 2) return 1024;
  if (kind == JPC_MCT_ICT) return ict_weights[component];
  return kind == JPC_MCT_RCT ? rct_weights[component] : 1024;
}
