// Several controllers from one process: status polls of N controllers from N threads, one
// session each, against N times the rate of one; and a status poll on one session while
// another streams a 10 MB job, against the same poll with nothing else going on.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#if defined(__linux__)
#include <sched.h>
#endif

#include "kxlib.h"
#include "rounds.h"
#include "simulator.h"

namespace {

using Clock = std::chrono::steady_clock;

// The processors this program may run on (scripts/bench.sh pins it to two).
unsigned UsableCores() {
#if defined(__linux__)
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return static_cast<unsigned>(CPU_COUNT(&set));
#endif
  return std::max(1u, std::thread::hardware_concurrency());
}

// Simulated controllers, each with a session opened to it.
class Fleet {
 public:
  explicit Fleet(int count) {
    for (int i = 0; i < count; ++i) {
      sims_.push_back(std::make_unique<kx::sim::Simulator>());
      std::uint32_t id = 0;
      ok_ = ok_ && sims_.back()->Start() && KX_SessionCreate(&id) == 0 && KX_SessionUse(id) == 0;
      if (!ok_) break;
      ids_.push_back(id);
      KX_SetCardType(sims_.back()->Model().modelCode);
      KX_SetIPPort(1, 0);
      ok_ = KX_Open(1, 0, sims_.back()->Address().c_str()) == 0;
    }
    KX_SessionUse(0);
  }
  ~Fleet() {
    for (const std::uint32_t id : ids_) KX_SessionDestroy(id);
    for (auto& s : sims_) s->Stop();
  }
  Fleet(const Fleet&) = delete;
  Fleet& operator=(const Fleet&) = delete;
  bool Ok() const { return ok_; }
  const std::vector<std::uint32_t>& Ids() const { return ids_; }
  kx::sim::Simulator& Sim(std::size_t i) { return *sims_[i]; }

 private:
  std::vector<std::unique_ptr<kx::sim::Simulator>> sims_;
  std::vector<std::uint32_t> ids_;
  bool ok_ = true;
};

bool PollStatus() {
  MachineStatus status;
  return KX_GetMachineStauts(&status) == 0;
}

// Status polls a second, all threads together: one thread on each of `ids`, for `ms`.
double AggregatePollRate(const std::vector<std::uint32_t>& ids, int ms) {
  std::atomic<int> ready{0};
  std::atomic<bool> go{false}, stop{false}, failed{false};
  std::atomic<long> polls{0};
  std::vector<std::thread> threads;
  for (const std::uint32_t id : ids) {
    threads.emplace_back([&, id] {
      if (KX_SessionUse(id) != 0) failed = true;
      ++ready;
      while (!go) std::this_thread::yield();
      long n = 0;
      while (!stop) {
        if (!PollStatus()) failed = true;
        ++n;
      }
      polls += n;
    });
  }
  while (ready < static_cast<int>(ids.size())) std::this_thread::yield();
  const auto start = Clock::now();
  go = true;
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  stop = true;
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  for (auto& t : threads) t.join();
  return failed ? -1 : static_cast<double>(polls) / seconds;
}

// N controllers polled by N threads: the speed-up over one thread polling one controller,
// and that speed-up over what the processors allow (min(N, cores)), the figure.
void BM_FleetStatusPolls(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Fleet fleet(n);
  if (!fleet.Ok()) {
    state.SkipWithError("a simulator or a session did not come up");
    return;
  }
  const std::vector<std::uint32_t> one{fleet.Ids().front()};
  for (auto _ : state) {
    auto rounds = kx::bench::AlternateRounds(
        5, [&] { return AggregatePollRate(one, 300); }, [&] { return AggregatePollRate(fleet.Ids(), 300); });
    if (!rounds) {
      state.SkipWithError("a poll failed");
      break;
    }
    const double cap = std::min<double>(n, UsableCores());
    const double speedup = kx::bench::Median(rounds->ratios);
    state.counters["single_polls_per_s"] = rounds->baselineMean;
    state.counters["aggregate_polls_per_s"] = rounds->libraryMean;
    state.counters["speedup"] = speedup;
    state.counters["cores"] = UsableCores();
    state.counters["efficiency"] = speedup / cap;  // goal: at least 0.7
  }
}
BENCHMARK(BM_FleetStatusPolls)->Arg(1)->Arg(8)->Arg(64)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

double Percentile(std::vector<double>& v, double p) {
  std::sort(v.begin(), v.end());
  return v[static_cast<std::size_t>(p * static_cast<double>(v.size() - 1))];
}

// Microseconds of each status poll on the calling thread's session until `stop`, or
// `count` polls when `stop` is null.
bool TimePolls(std::vector<double>& out, const std::atomic<bool>* stop, int count) {
  for (int i = 0; stop ? !*stop : i < count; ++i) {
    const auto start = Clock::now();
    if (!PollStatus()) return false;
    out.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }
  return true;
}

// A status poll on session B while session A streams a 10 MB direct-mode job, against
// idle polls of B; idle and busy phases alternate for three rounds.
void BM_PollBesideStreamingJob(benchmark::State& state) {
  constexpr int kLines = static_cast<int>((10u << 20) / 5);  // A9 dx dy: five bytes each
  Fleet fleet(2);
  if (!fleet.Ok()) {
    state.SkipWithError("a simulator or a session did not come up");
    return;
  }
  std::vector<double> idle, busy;
  bool ok = KX_SessionUse(fleet.Ids()[1]) == 0;
  for (auto _ : state) {
    for (int round = 0; ok && round < 3; ++round) {
      ok = TimePolls(idle, nullptr, 2000);
      std::atomic<bool> done{false};
      bool jobOk = false;
      std::thread job([&] {
        KX_SessionUse(fleet.Ids()[0]);
        jobOk = KX_StrtWFile(nullptr) == 0;
        double x = 0;
        for (int i = 0; jobOk && i < kLines; ++i) {
          x += (i & 1) ? 0.5 : -0.25;
          jobOk = KX_wLineTo(x, x) == 0;
        }
        jobOk = jobOk && KX_wSetFileEnd() == 0;
        done = true;
      });
      ok = TimePolls(busy, &done, 0) && ok;
      job.join();
      ok = ok && jobOk;
      fleet.Sim(0).ClearFrames();
    }
  }
  KX_SessionUse(0);
  if (!ok || idle.empty() || busy.empty()) {
    state.SkipWithError("a poll or the job failed");
    return;
  }
  const double idleMedian = Percentile(idle, 0.5), idleP99 = Percentile(idle, 0.99);
  const double busyMedian = Percentile(busy, 0.5), busyP99 = Percentile(busy, 0.99);
  state.counters["idle_median_us"] = idleMedian;
  state.counters["idle_p99_us"] = idleP99;
  state.counters["busy_median_us"] = busyMedian;
  state.counters["busy_p99_us"] = busyP99;
  state.counters["busy_polls"] = static_cast<double>(busy.size());
  state.counters["median_ratio"] = busyMedian / idleMedian;  // goal: at most 1.5
  state.counters["p99_ratio"] = busyP99 / idleP99;           // goal: at most 1.5
}
BENCHMARK(BM_PollBesideStreamingJob)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
