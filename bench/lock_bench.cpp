// How long a composing call (into a file: no link traffic of its own) waits for the lock
// beside two threads that poll the controller's status in a loop, as an operator's thread
// beside a host's poll loops does. The lock serves its callers in the order they came, so
// a call waits at most for the polls queued before it: two status round trips. Goal: the
// worst wait stays below 10 ms (two round trips on loopback take well under 1 ms; the
// rest is the scheduler), p99 below 1 ms. `poll_us` is the median poll for comparison.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench_session.h"
#include "kxlib.h"
#include "simulator.h"

namespace {

using Clock = std::chrono::steady_clock;

double Micros(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

double Quantile(std::vector<double> values, double q) {
  if (values.empty()) return 0;
  const auto at = static_cast<std::size_t>(q * static_cast<double>(values.size() - 1));
  std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(at), values.end());
  return values[at];
}

void BM_ComposingCallBesideTwoPollers(benchmark::State& state) {
  kx::sim::Simulator sim;
  if (!kx::bench::OpenSimulator(state, sim, false)) return;
  std::random_device rd;
  const std::string path =
      (std::filesystem::temp_directory_path() / ("kxlib-bench-lock-" + std::to_string(rd()) + ".u")).string();
  for (auto _ : state) {
    std::atomic<bool> stop{false};
    std::vector<std::vector<double>> pollTimes(2);
    std::vector<std::thread> pollers;
    for (auto& times : pollTimes)
      pollers.emplace_back([&stop, &times] {
        MachineStatus status{};
        while (!stop.load(std::memory_order_relaxed)) {
          const auto t0 = Clock::now();
          KX_GetMachineStauts(&status);
          times.push_back(Micros(Clock::now() - t0));
        }
      });
    if (KX_StrtWFile(path.c_str()) != 0) state.SkipWithError("cannot start the job file");
    std::vector<double> waits;
    const auto end = Clock::now() + std::chrono::seconds(3);
    double x = 0;
    while (Clock::now() < end) {
      x += 0.5;
      const auto t0 = Clock::now();
      KX_wLineTo(x, 1.0);
      waits.push_back(Micros(Clock::now() - t0));
    }
    stop = true;
    for (auto& t : pollers) t.join();
    KX_wSetFileEnd();
    std::vector<double> polls;
    for (const auto& times : pollTimes) polls.insert(polls.end(), times.begin(), times.end());
    state.counters["calls"] = static_cast<double>(waits.size());
    state.counters["polls"] = static_cast<double>(polls.size());
    state.counters["worst_ms"] = *std::max_element(waits.begin(), waits.end()) / 1000;
    state.counters["p99_ms"] = Quantile(waits, 0.99) / 1000;
    state.counters["p999_ms"] = Quantile(waits, 0.999) / 1000;
    state.counters["over_100ms"] =
        static_cast<double>(std::count_if(waits.begin(), waits.end(), [](double w) { return w > 100000; }));
    state.counters["poll_us"] = Quantile(polls, 0.5);
  }
  std::filesystem::remove(path);
  KX_Close();
}
BENCHMARK(BM_ComposingCallBesideTwoPollers)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
