// Scrambling a 64 MiB buffer with the link and the file scrambler beside copying it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "wire/file_scramble.h"
#include "wire/scramble.h"

namespace {

constexpr std::size_t kSize = 64u << 20;

template <typename Body>
double Seconds(Body&& body) {
  const auto start = std::chrono::steady_clock::now();
  body();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void ScrambleAgainstCopy(benchmark::State& state, std::uint8_t key) {
  // Both buffers touched once before timing: first touches of fresh memory are slow here.
  std::vector<std::uint8_t> source(kSize, 0x5A);
  std::vector<std::uint8_t> target(kSize, 0);
  double copy = 0;
  double scramble = 0;
  for (auto _ : state) {
    // Alternating, the best of five of each: the memory bandwidth of this kind of
    // machine swings from one moment to the next.
    copy = 1e9;
    scramble = 1e9;
    for (int round = 0; round < 5; ++round) {
      copy = std::min(copy, Seconds([&] {
        std::memcpy(target.data(), source.data(), kSize);
        benchmark::DoNotOptimize(target.data());
      }));
      scramble = std::min(scramble, Seconds([&] {
        kx::wire::ScrambleInPlace(key, target);
        benchmark::DoNotOptimize(target.data());
      }));
    }
  }
  state.counters["copy_s"] = copy;
  state.counters["scramble_s"] = scramble;
  state.counters["throughput_ratio"] = copy / scramble;  // goal: at least 0.5
}

void BM_LinkScrambleAgainstMemcpy(benchmark::State& state) { ScrambleAgainstCopy(state, kx::wire::kLinkScrambleKey); }
void BM_FileScrambleAgainstMemcpy(benchmark::State& state) { ScrambleAgainstCopy(state, kx::wire::kFileScrambleKey); }
BENCHMARK(BM_LinkScrambleAgainstMemcpy)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FileScrambleAgainstMemcpy)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
