/*
 * Converts arrays of integer signals to and from double, and multiplies matrices of them.
 * with_value_type turns a type code into a C++ type for the loops, and a complex element is
 * handled as two neighbouring values, the real part first. Both matrix entry points pack their
 * arguments into a matrix_product for multiply, which picks a way of summing by the wrap flag and
 * the width of the values. Each finished total then passes as an int32 through one of the store
 * functions, which fits it to the output type.
 */
#include "imaging/signal.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

#include "imaging/numeric.h"

namespace {

bool is_known(pxcr_signal_type type) { return type >= PXCR_SIGNAL_U8 && type <= PXCR_SIGNAL_CS32; }

// Element counts and indices are multiplied by this to get counts and indices of values.
int parts_of(pxcr_signal_type type) { return type >= PXCR_SIGNAL_CU8 ? 2 : 1; }

// Calls visit(Value{}) with the type of the array's values, unless the code is unknown.
void with_value_type(pxcr_signal_type type, auto visit) {
  // There is no default: an unknown code skips visit, so the converters and stores leave dst
  // untouched.
  switch (type) {
    case PXCR_SIGNAL_U8:
    case PXCR_SIGNAL_CU8: return visit(uint8_t{});
    case PXCR_SIGNAL_S8:
    case PXCR_SIGNAL_CS8: return visit(int8_t{});
    case PXCR_SIGNAL_S16:
    case PXCR_SIGNAL_CS16: return visit(int16_t{});
    case PXCR_SIGNAL_S32:
    case PXCR_SIGNAL_CS32: return visit(int32_t{});
  }
}

// The range is tested by magnitude, so all that lies below -highest gives lowest: -127.5 becomes -128.
template <typename Value>
Value clamp_by_magnitude(double value) {
  using limits = std::numeric_limits<Value>;
  // For int8_t, -126.5 passes on to be truncated to -126, whereas -127.5 is caught here, since
  // truncation would make it -127. A NaN fails the comparison and gets the lower bound from
  // pxcr_saturate.
  return value < -double{limits::max()} ? limits::lowest() : pxcr_saturate<Value>(value);
}

// Three ways to sum products. Each adds sign * a * b, and gives its total over 2^shift as an int32.

struct wrapping_sum {
  uint32_t sum = 0;
  // Unsigned arithmetic makes overflow defined, and negative values still work modulo 2^32: -2
  // times 3 leaves 4294967290, which total reads back as -6.
  void add(int sign, uint32_t a, uint32_t b) { sum += sign * a * b; }
  int32_t total(int shift) const { return static_cast<int32_t>(sum) >> shift; }
};

struct double_sum {
  double sum = 0;
  void add(int sign, double a, double b) { sum += sign * a * b; }
  // This truncates toward zero, so a sum of -3 with a shift of 1 gives -1; the arithmetic shift of
  // wrapping_sum rounds down and gives -2.
  int32_t total(int shift) const { return pxcr_saturate<int32_t>(std::ldexp(sum, -shift)); }
};

// The product of two int32 does not fit a double, but the products of their 16-bit halves do.
struct split_sum {
  // high collects multiples of 2^32, cross multiples of 2^16 and low plain integers. Kept apart,
  // each stays exact over a long run of terms.
  double high = 0;
  double cross = 0;
  double low = 0;
  void add(int sign, int32_t a, int32_t b) {
    // The low half is never negative, so the high half carries the sign: -1 splits into 65535 and
    // -65536.
    const double a_low = a & 0xFFFF;
    const double b_low = b & 0xFFFF;
    const double a_high = a - a_low;
    const double b_high = b - b_low;
    high += sign * a_high * b_high;
    cross += sign * (a_high * b_low + a_low * b_high);
    low += sign * a_low * b_low;
  }
  // The three parts meet only here, so rounding cannot build up from term to term.
  int32_t total(int shift) const { return double_sum{high + cross + low}.total(shift); }
};

struct matrix_product {
  pxcr_signal_type type;
  pxcr_signal_type out_type;
  bool wrap;
  const void* a;
  const void* b;
  // a holds m packed rows of l elements. b has l rows and c has m rows, of n elements each, with
  // rows starting stride elements apart. The 64-bit type keeps index products such as i * l from
  // overflowing.
  int64_t m, l, n, stride;
  void* c;
  int shift;
};

template <typename Value, typename Sum>
void compute_element(const matrix_product& product, int64_t i, int64_t j) {
  const int parts = parts_of(product.type);
  Sum real;
  Sum imaginary;
  for (int64_t k = 0; k < product.l; ++k) {
    const Value* a = static_cast<const Value*>(product.a) + (i * product.l + k) * parts;
    const Value* b = static_cast<const Value*>(product.b) + (k * product.stride + j) * parts;
    // For (1 + 2i)(3 + 4i) the real sum gets 3 - 8 = -5 and the imaginary one 4 + 6 = 10.
    real.add(1, a[0], b[0]);
    if (parts == 1) continue;
    real.add(-1, a[1], b[1]);
    imaginary.add(1, a[0], b[1]);
    imaginary.add(1, a[1], b[0]);
  }

  const auto store = product.wrap ? pxcr_signal_store_wrap : pxcr_signal_store_sat;
  // The spacing follows the input type, not out_type: a complex product stores pairs and a real
  // one single values.
  const int64_t index = (i * product.stride + j) * parts;
  store(real.total(product.shift), product.out_type, product.c, index);
  if (parts == 2) store(imaginary.total(product.shift), product.out_type, product.c, index + 1);
}

pxcr_status multiply(const matrix_product& product) {
  if (!is_known(product.type) || !is_known(product.out_type)) return PXCR_FAILED;
  // With no terms to sum, c is left as it was, not cleared.
  if (product.l <= 0) return PXCR_OK;
  with_value_type(product.type, [&]<typename Value>(Value) {
    using exact_sum = std::conditional_t<sizeof(Value) == 4, split_sum, double_sum>;
    const auto compute =
        product.wrap ? compute_element<Value, wrapping_sum> : compute_element<Value, exact_sum>;
    for (int64_t i = 0; i < product.m; ++i) {
      for (int64_t j = 0; j < product.n; ++j) compute(product, i, j);
    }
  });
  return PXCR_OK;
}

}  // namespace

int32_t pxcr_double_to_int_wrap(double value) {
  // fmod of an infinity is a NaN, and converting that to an integer is undefined.
  if (!std::isfinite(value)) return 0;
  // fmod is exact and brings the value within 2^32 of zero, so the int64_t conversion is defined;
  // the last cast keeps the low 32 bits. 3000000000 becomes -1294967296.
  return static_cast<int32_t>(static_cast<int64_t>(std::fmod(value, 0x1p32)));
}

void pxcr_signal_to_double(pxcr_signal_type type, const void* src, int32_t n, double* dst) {
  with_value_type(type, [&]<typename Value>(Value) {
    std::copy_n(static_cast<const Value*>(src), int64_t{n} * parts_of(type), dst);
  });
}

void pxcr_signal_from_double(pxcr_signal_type type, bool wrap, const double* src, int32_t n, void* dst) {
  with_value_type(type, [&]<typename Value>(Value) {
    for (int64_t i = 0; i < int64_t{n} * parts_of(type); ++i) {
      // A wrapped result is cut down again to the width of Value: 300 ends up as 44 in a uint8_t.
      static_cast<Value*>(dst)[i] =
          wrap ? pxcr_double_to_int_wrap(src[i]) : clamp_by_magnitude<Value>(src[i]);
    }
  });
}

void pxcr_signal_store_sat(int32_t value, pxcr_signal_type type, void* dst, int64_t index) {
  // index counts single values, so the imaginary part of complex element e is at 2e + 1.
  with_value_type(
      type, [&]<typename Value>(Value) { static_cast<Value*>(dst)[index] = pxcr_saturate<Value>(value); });
}

void pxcr_signal_store_wrap(int32_t value, pxcr_signal_type type, void* dst, int64_t index) {
  with_value_type(
      type, [&]<typename Value>(Value) { static_cast<Value*>(dst)[index] = static_cast<Value>(value); });
}

pxcr_status pxcr_signal_matmul(pxcr_signal_type type, pxcr_signal_type out_type, bool wrap, const void* a,
                               const void* b, int32_t m, int32_t l, int32_t n, int32_t stride, void* c) {
  return multiply({type, out_type, wrap, a, b, m, l, n, stride, c, 0});
}

pxcr_status pxcr_signal_matmul_s16_shift(pxcr_signal_type type, pxcr_signal_type out_type, bool wrap,
                                         const void* a, const void* b, int32_t m, int32_t l, int32_t n,
                                         int32_t stride, void* c, int32_t shift) {
  if (type != PXCR_SIGNAL_S16 && type != PXCR_SIGNAL_CS16) return PXCR_FAILED;
  // A wrapping complex product ignores the caller's out_type and stores 16-bit pairs.
  if (type == PXCR_SIGNAL_CS16 && wrap) out_type = PXCR_SIGNAL_CS16;
  // The mask keeps the shift within 0 to 31, as shifting an int32_t further is undefined; 33 acts
  // as 1.
  return multiply({type, out_type, wrap, a, b, m, l, n, stride, c, shift & 31});
}
