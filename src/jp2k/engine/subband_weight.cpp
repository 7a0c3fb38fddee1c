// An impulse of 1024 is taken up through the synthesis filters, as integers between the levels. The encoder's
// step sizes follow from the result, so the truncations and the order of the sums are part of the format.
#include "jp2k/engine/subband_weight.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <span>

#include "imaging/imaging.h"

namespace {

constexpr int32_t IMPULSE = 1024;

// A basis function doubles in length with each level. By this level its shape has long settled, so that each
// further one just doubles its energy.
constexpr int MEASURED_LEVELS = 16;

constexpr double LOW_53[] = {0.5, 1.0, 0.5};
constexpr double HIGH_53[] = {-0.125, -0.25, 0.75, -0.25, -0.125};
constexpr double LOW_97[] = {-0.09127176311424948, -0.05754352622849957, 0.591271763114247,
                             1.115087052456994,    0.591271763114247,    -0.05754352622849957,
                             -0.09127176311424948};
constexpr double HIGH_97[] = {-0.05349751482161952, -0.0337282368857499, 0.1564465330579757,
                              0.5337282368857446,   -1.2058980364727159, 0.5337282368857446,
                              0.1564465330579757,   -0.0337282368857499, -0.05349751482161952};

using taps = std::span<const double>;

struct filtered_signal {
  std::span<const int32_t> samples;  // truncated
  double norm;                       // from before the truncation
};

// Filters the signal with zeros put between its samples.
filtered_signal jpc_upsample_convolve(int32_t* out, std::span<const int32_t> signal, taps filter) {
  const int last_tap = static_cast<int>(filter.size()) - 1;
  const int last_input = 2 * (static_cast<int>(signal.size()) - 1);
  const int length = last_input + last_tap + 1;
  double energy = 0;
  for (int i = 0; i < length; ++i) {
    double sum = 0;
    const int first_input = (std::max(i - last_tap, 0) + 1) & ~1;
    for (int j = first_input; j <= std::min(i, last_input); j += 2) sum += filter[i - j] * signal[j / 2];
    out[i] = static_cast<int32_t>(sum);
    energy += sum * sum;
  }
  return {{out, out + length}, std::sqrt(energy)};
}

// The band's own filter comes first; all finer levels are passed on their low-pass side.
void measure_norms(std::span<double> norms, taps own, taps low, const heap_array<int32_t>& scratch) {
  filtered_signal signal = {{&IMPULSE, 1}, IMPULSE};
  for (size_t level = 0; level < norms.size(); ++level) {
    if (level < MEASURED_LEVELS) {
      int32_t* out = scratch.data() + level % 2 * (scratch.size() / 2);
      signal = jpc_upsample_convolve(out, signal.samples, level == 0 ? own : low);
    } else {
      signal.norm *= std::numbers::sqrt2;
    }
    norms[level] = signal.norm;
  }
}

// A band that is one sample across passes through the filters' gains alone, when nothing finer spreads it.
double norm_along(const jpc_synthesis_norms& norms, int level, bool high, int64_t extent, bool lone_by_gain) {
  if (extent == 1 && lone_by_gain) return high ? 2 * IMPULSE : IMPULSE;
  return norms.of_half[high][level];
}

}  // namespace

bool jpc_measure_synthesis_norms(jpc_synthesis_norms* norms, const jpc_wavelet_tree& tree) {
  const bool reversible = tree.transform == JPC_WAVELET_53;
  const taps low = reversible ? taps(LOW_53) : taps(LOW_97);
  const taps high = reversible ? taps(HIGH_53) : taps(HIGH_97);
  const heap_array<int32_t> scratch =
      heap_array_new<int32_t>(2, high.size() << std::min(tree.levels, MEASURED_LEVELS));
  if (!scratch) return false;
  measure_norms(std::span(norms->of_half[0]).first(tree.levels), low, low, scratch);
  measure_norms(std::span(norms->of_half[1]).first(tree.levels), high, low, scratch);
  return true;
}

int32_t jpc_subband_weight(const jpc_synthesis_norms& norms, int level, const jpc_subband_info& band,
                           bool lone_by_gain) {
  const double across =
      norm_along(norms, level, jpc_high_across(band.orientation), band.x1 - band.x0, lone_by_gain);
  const double down =
      norm_along(norms, level, jpc_high_down(band.orientation), band.y1 - band.y0, lone_by_gain);
  return pxcr_saturate<int32_t>(across / IMPULSE * down);
}
