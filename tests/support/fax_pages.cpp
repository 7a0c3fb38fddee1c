/*
 * Makes bilevel pages for the fax tests, either by converting a stored page with jbgtopbm in a
 * scratch folder or by drawing random runs with blacken().
 */
#include "support/fax_pages.h"

#include <algorithm>
#include <random>
#include <stdexcept>
#include <string>

bilevel_page ccitt_page(int number) {
  const scratch_folder folder;
  const command_result result =
      folder.run("jbgtopbm /usr/share/jbigkit-testdata/ccitt" + std::to_string(number) + ".jbg page.pbm");
  if (result.status != 0) throw std::runtime_error(result.output);
  const byte_string file = read_file(folder / "page.pbm");
  bilevel_page page{1728, 2376};
  // The raster is the end of the PBM file, so taking the last 216 * 2376 = 513216 bytes saves
  // parsing the header.
  std::copy(file.end() - page.raster.size(), file.end(), page.raster.begin());
  return page;
}

bilevel_page noise_page(int32_t width, int32_t height, int longest_run) {
  bilevel_page page{width, height};
  // Equal arguments give equal pages, since the seed depends on them alone.
  std::mt19937 random(width + longest_run);
  std::vector<int> edges;
  for (int y = 0; y < height; ++y) {
    if (y % 2 == 0) {
      edges.assign(1, random() % 2 * (random() % longest_run));
      // Edges pair up as start and end of a black run, so their number must be even.
      while (edges.back() < width || edges.size() % 2) {
        edges.push_back(edges.back() + 1 + random() % longest_run);
      }
    } else {
      // Shifts by -4 to 4. Edges that cross make an empty run, which draws nothing.
      for (int& edge : edges) edge += static_cast<int>(random() % 9) - 4;
    }
    for (size_t i = 0; i < edges.size(); i += 2) {
      for (int x = std::max(edges[i], 0); x < std::min(edges[i + 1], width); ++x) blacken(page, x, y);
    }
  }
  return page;
}
