/*
 * Times a Java reformat of 4096 x 4096 bytes against a plain array copy, both called through
 * `java_task`.
 */
#include "harness.h"

namespace {

bench_work packed_copy(int scale) {
  const int side = 4096 * scale;
  const byte_string raster(side * side, 7);
  return {.ours = java_task("ReformatJobs.reformat", raster, {side, side}),
          .peer = java_task("ReformatJobs.arraycopy", raster)};
}

const bench_job job("Util.Reformat 16 MB, from Java", "System.arraycopy", 1.3, packed_copy);

}  // namespace
