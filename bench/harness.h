// A job of the benchmark: the same work done by this library, by a peer, and by this library called from
// Java.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "support/files.h"

// Does the work once, and throws if it fails.
using bench_task = std::function<void()>;

struct bench_work {
  bench_task ours{};
  bench_task peer{};  // optional
  bench_task java{};  // optional
};

// Defining one adds a line to the table. `goal` is the most that our time may be of the peer's, or 0 for
// none. `prepare` makes the inputs, untimed, for a picture `scale` times the usual width and height. It is
// called with 1, and with 2 to see how our time grows.
struct bench_job {
  bench_job(const std::string& name, const std::string& peer, double goal,
            std::function<bench_work(int scale)> prepare);
};

// The Runnable that `static Runnable method(byte[] input, int[] settings)` of a class in bench/java returns,
// run in a VM within this process. The name is "Class.method".
bench_task java_task(const std::string& name, const byte_string& input,
                     const std::vector<int32_t>& settings = {});

// Throws unless the work succeeded.
void bench_require(bool succeeded);
