// The simulator executing a job of a million commands at time scale 0 (every step at
// once, the trace kept), beside the library's job file reader loading the same job from
// its file, in alternating rounds. Goal: executing costs at most 3 times the load.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "handlers/machine_family.h"
#include "kxlib.h"
#include "machine/job_estimate.h"
#include "rounds.h"
#include "simulator.h"
#include "wire/packing.h"
#include "wire/scramble.h"

namespace {

namespace wire = kx::wire;

// Builds one repeatable command stream, writes a scrambled copy to a temporary file, and times two
// ways of consuming it: loading the file as the baseline and feeding the clear bytes to the
// simulated machine. AlternateRounds runs load before execute in each round and gives up at the
// first time that is not positive, which is why both lambdas return 0.0 for failure. A single
// estimate of the same bytes follows, outside the rounds.
constexpr std::size_t kCommands = 1'000'000;
constexpr int kRounds = 5;

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Layers with their speeds and powers, then mostly short relative moves and lines, an
// absolute one now and then, a power setting between.
std::vector<std::uint8_t> ClearJob() {
  std::vector<std::uint8_t> clear = {0xD8, 0x00, 0xD8, 0x12};
  for (std::uint8_t layer = 0; layer < 4; ++layer) {
    const auto v = wire::PackValue(50000 + 10000 * layer);
    clear.insert(clear.end(), {0xC9, 0x04, layer, v[0], v[1], v[2], v[3], v[4]});
    clear.insert(clear.end(), {0xC6, 0x32, layer, 0x3F, 0x7F});
  }
  std::uint32_t seed = 12345;
  // Modulo 2^32 the low four bits of this generator visit all 16 values every 16 draws, so r % 16
  // gives an exact mix: of the million commands, 62,500 take case 0, 62,500 case 1, 312,500 cases
  // 2 to 6 and 562,500 the default.
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
  for (std::size_t n = 0; n < kCommands; ++n) {
    const std::uint32_t r = next();
    // The remainder is 0 to 4000, so the offset is -2000 to 2000; a remainder of 0 reaches Pack14
    // as 0xFFFFF830.
    const auto d = wire::Pack14(static_cast<std::uint32_t>(static_cast<std::int32_t>((r >> 8) % 4001) - 2000));
    switch (r % 16) {
      case 0: {
        const auto x = wire::PackValue(static_cast<std::int32_t>(r % 600000));
        const auto y = wire::PackValue(static_cast<std::int32_t>((r >> 3) % 400000));
        clear.push_back((r & 0x100) ? 0xA8 : 0x88);
        clear.insert(clear.end(), x.begin(), x.end());
        clear.insert(clear.end(), y.begin(), y.end());
        break;
      }
      case 1: clear.insert(clear.end(), {0xCA, 0x02, static_cast<std::uint8_t>((r >> 4) % 4)}); break;
      case 2: case 3: case 4: case 5: case 6:
        clear.insert(clear.end(), {static_cast<std::uint8_t>((r & 0x100) ? 0xA9 : 0x89), d[0], d[1], d[1], d[0]});
        break;
      default: clear.insert(clear.end(), {static_cast<std::uint8_t>(0xAA + (r & 0x1)), d[0], d[1]}); break;
    }
  }
  clear.push_back(0xD7);
  return clear;
}

void BM_ExecuteAgainstLoad(benchmark::State& state) {
  const auto clear = ClearJob();
  const std::string path =
      (std::filesystem::temp_directory_path() / ("kxlib-bench-" + std::to_string(std::random_device{}()) + ".u"))
          .string();
  {
    auto scrambled = clear;
    wire::LinkScramble(scrambled);
    // Leaving this block closes the stream, so the file is flushed before the first load.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(scrambled.data()), static_cast<std::streamsize>(scrambled.size()));
  }
  kx::sim::Simulator sim;  // not started: no sockets, the machine only
  auto& machine = sim.Family<kx::sim::MachineFamily>().Machine();
  machine.SetTimeScale(0);
  std::size_t segments = 0;
  std::optional<kx::bench::Rounds> rounds;
  for (auto _ : state) {
    rounds = kx::bench::AlternateRounds(
        kRounds,
        [&] {
          const auto start = std::chrono::steady_clock::now();
          const bool ok = KX_UFile_Load(path.c_str()) == 0;
          const double s = Seconds(std::chrono::steady_clock::now() - start);
          // Released after the clock is read, so freeing the job is not charged to the load.
          KX_UFile_Release();
          return ok ? s : 0.0;
        },
        [&] {
          // Emptied before the clock starts, so segments counts one run and not the sum of the
          // rounds.
          machine.ClearTrace();
          const auto start = std::chrono::steady_clock::now();
          {
            std::lock_guard lock(sim.Mutex());
            machine.FeedDirectJob(clear);
          }
          const double s = Seconds(std::chrono::steady_clock::now() - start);
          segments = machine.Trace().size();
          // A job still running after the feed was not executed to its end, so its time counts as
          // a failure.
          return machine.State().jobRunning ? 0.0 : s;
        });
  }
  std::filesystem::remove(path);
  // The model alone, without the simulator's time keeping and trace.
  const auto start = std::chrono::steady_clock::now();
  benchmark::DoNotOptimize(kx::machine::EstimateJob(clear, machine.Config()).seconds);
  state.counters["estimate_s"] = Seconds(std::chrono::steady_clock::now() - start);
  if (!rounds) {
    state.SkipWithError("a round failed");
    return;
  }
  state.counters["commands"] = static_cast<double>(kCommands);
  state.counters["segments"] = static_cast<double>(segments);
  state.counters["execute_s"] = rounds->libraryMean;
  state.counters["load_s"] = rounds->baselineMean;
  // Each ratio is execute over load within one round; of five, Median sorts them and takes index
  // 2.
  state.counters["ratio"] = kx::bench::Median(rounds->ratios);
}
// The one iteration already holds all the rounds.
BENCHMARK(BM_ExecuteAgainstLoad)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
