// The contestants of a job take turns within one loop, so that whatever else the machine does hits them
// alike, and each is credited with its best turn in processor time.

#include "harness.h"

#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <stdexcept>

#include "peak_memory.h"

namespace {

// Processor time for one race, shared by all its tasks rather than given to each.
constexpr double SECONDS_PER_JOB = 2;
constexpr int FEWEST_TURNS = 5;

// Counts this thread's processor time only, so waiting is left out, and so is work that a task
// hands to other threads.
double thread_milliseconds() {
  timespec now;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// The best time of each task, by name; a task that is missing gets none.
benchmark::UserCounters race(const std::map<std::string, bench_task>& tasks) {
  benchmark::UserCounters best;
  const double deadline = thread_milliseconds() + SECONDS_PER_JOB * 1e3;
  // Slow tasks still get five turns: if one turn of all tasks takes 800 ms, the 2 seconds are over
  // after three turns, yet two more follow.
  for (int turn = 0; turn < FEWEST_TURNS || thread_milliseconds() < deadline; ++turn) {
    for (const auto& [name, task] : tasks) {
      if (!task) continue;
      const double start = thread_milliseconds();
      task();
      const double spent = thread_milliseconds() - start;
      // The first turn must store its time outright, since a new counter holds 0 and the minimum
      // would stay there.
      best[name] = turn == 0 ? spent : std::min<double>(best[name], spent);
    }
  }
  return best;
}

void measure(benchmark::State& state, const std::function<bench_work(int)>& prepare) {
  // Inputs are made before the races start, so their cost is in no column.
  const bench_work work = prepare(1);
  for (auto _ : state)
    state.counters = race({{"ms", work.ours}, {"peer_ms", work.peer}, {"java_ms", work.java}});
  // Memory is measured in a run of its own, after the race. These counters must also come after
  // the loop, which replaces the whole set of counters.
  state.counters["MB"] = peak_memory(work.ours) / 1e6;
  if (work.peer) state.counters["peer_MB"] = peak_memory(work.peer) / 1e6;

  // Setting the variable to anything skips the larger picture and leaves the last column blank.
  if (std::getenv("TKIT_BENCH_QUICK")) return;
  // The usual size is timed again beside the larger one, so that both meet the same conditions.
  // Time in proportion to the pixels gives a growth of 4.
  benchmark::UserCounters sizes = race({{"usual", work.ours}, {"fourfold", prepare(2).ours}});
  state.counters["growth"] = sizes["fourfold"] / sizes["usual"];
}

// Prints the results as a Markdown table, whose first column fits the longest job name.
struct table_reporter : benchmark::BenchmarkReporter {
  static constexpr int job_width = 43;

  bool ReportContext(const Context&) override {
    std::printf(
        "| %-*s | %-16s |  our ms | peer ms | ratio |  goal | our MB | peer MB | Java / native | 4x pixels "
        "|\n",
        job_width, "job", "peer");
    std::printf(
        "|%s|%s|--------:|--------:|------:|------:|-------:|--------:|--------------:|----------:|\n",
        std::string(job_width + 2, '-').c_str(), std::string(18, '-').c_str());
    return true;
  }

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      // A missing counter becomes NAN, which carries through the divisions below, so a job without
      // a peer gets blank cells for its ratio too.
      const auto value = [&](const char* name) {
        return run.counters.contains(name) ? run.counters.at(name).value : NAN;
      };
      std::printf("| %-*s | %-16s |", job_width, run.run_name.function_name.c_str(),
                  run.report_label.c_str());
      print_cell(7, 2, value("ms"));
      print_cell(7, 2, value("peer_ms"));
      // With 30 ms for ours and 40 ms for the peer this prints 0.75, to be held against the goal
      // beside it.
      print_cell(5, 2, value("ms") / value("peer_ms"));
      print_cell(5, 2, value("goal"));
      print_cell(6, 1, value("MB"));
      print_cell(7, 1, value("peer_MB"));
      print_cell(13, 2, value("java_ms") / value("ms"));
      print_cell(9, 2, value("growth"));
      std::printf("\n");
      std::fflush(stdout);
    }
  }

  static void print_cell(int width, int decimals, double value) {
    if (std::isnan(value)) {
      std::printf(" %*s |", width, "");
    } else {
      std::printf(" %*.*f |", width, decimals, value);
    }
  }
};

}  // namespace

bench_job::bench_job(const std::string& name, const std::string& peer, double goal,
                     std::function<bench_work(int scale)> prepare) {
  // Captures copies, because the run happens long after the constructor's arguments are gone. The
  // goal is added after `measure`, which would otherwise overwrite it.
  const auto run = [=](benchmark::State& state) {
    measure(state, prepare);
    state.SetLabel(peer);
    if (goal > 0) state.counters["goal"] = goal;
  };
  // One iteration is enough, since `race` does its own repeating.
  benchmark::RegisterBenchmark(name.c_str(), run)->Iterations(1);
}

void bench_require(bool succeeded) {
  if (!succeeded) throw std::runtime_error("a job of the benchmark failed");
}

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  table_reporter table;
  benchmark::RunSpecifiedBenchmarks(&table);
  benchmark::Shutdown();
}
