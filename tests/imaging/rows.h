// Rows for the tests of the row kernels. Each is exactly as long as a kernel may read or write, so that the
// sanitizers see a step beyond it.
#pragma once

#include <random>
#include <vector>

// On both sides of the lengths at which the kernels change their step: a vector, and a piece of a row.
constexpr int ROW_LENGTHS[] = {0, 1, 2, 3, 5, 6, 62, 64, 65, 66, 130, 514, 1024, 1026, 1029, 2270};

template <typename T>
std::vector<T> random_row(int count, int highest = sizeof(T) == 1 ? 255 : 4095) {
  static std::minstd_rand random;
  std::vector<T> row(count);
  for (T& sample : row) sample = random() % (highest + 1);
  return row;
}

// Element i is rule(i).
template <typename T>
std::vector<T> row_of(int count, auto rule) {
  std::vector<T> row(count);
  for (int i = 0; i < count; ++i) row[i] = rule(i);
  return row;
}
