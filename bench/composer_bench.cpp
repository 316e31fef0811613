// Composing a job file of 10 million short moves and lines through the exported
// functions, beside writing the same (already scrambled) bytes with buffered writes,
// command by command. Goal: composing costs at most 1.5 times the buffered writes.
// `ratio` is against the C library's buffered stream, one fwrite per command (closed
// without the device flush the job file gets). `ratio_block` is against a stricter floor:
// the pieces copied into a buffer of the file sink's block size (10000 bytes), written to
// the same kind of file and flushed to the device at the end, as the job file is. Each
// writer runs three times, alternately, the best run counting, so that a busy machine
// disturbs the ratios less; then all three again with a second thread in the process.
#include <benchmark/benchmark.h>
#include <ext/atomicity.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <future>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "kxlib.h"
#include "platform/files.h"
#include "wire/scramble.h"

namespace {

constexpr int kCommands = 10'000'000;
constexpr std::size_t kBlock = 10000;

std::string TempPath(const char* name) {
  std::random_device rd;
  return (std::filesystem::temp_directory_path() / (std::string("kxlib-bench-") + std::to_string(rd()) + name))
      .string();
}

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Short steps: relative moves and lines of three and five bytes.
bool ComposeMovesAndLines(const std::string& path) {
  if (KX_StrtWFile(path.c_str()) != 0) return false;
  double x = 0;
  double y = 0;
  for (int i = 0; i < kCommands; ++i) {
    x += (i & 1) ? 0.5 : 0.25;
    if ((i & 3) == 3) y += 0.125;
    if (i & 1)
      KX_wLineTo(x, y);
    else
      KX_wMoveTo(x, y);
  }
  return KX_wSetFileEnd() == 0;
}

// The lengths of the commands of a scrambled job image.
std::vector<std::uint8_t> PieceLengths(const std::vector<std::uint8_t>& image) {
  std::vector<std::uint8_t> lengths;
  std::size_t start = 0;
  for (std::size_t i = 1; i <= image.size(); ++i) {
    if (i == image.size() || kx::wire::UnscrambleByte(image[i]) >= 0x80) {
      lengths.push_back(static_cast<std::uint8_t>(i - start));
      start = i;
    }
  }
  return lengths;
}

bool BlockWrite(const std::string& path, const std::vector<std::uint8_t>& image,
                const std::vector<std::uint8_t>& pieces) {
  kx::platform::OutputFile out;
  if (!out.Create(path)) return false;
  std::vector<std::uint8_t> buffer(kBlock);
  std::size_t used = 0;
  const std::uint8_t* next = image.data();
  for (const auto n : pieces) {
    if (used + n > kBlock) {
      if (!out.Write(std::span(buffer.data(), used))) return false;
      used = 0;
    }
    std::memcpy(buffer.data() + used, next, n);
    used += n;
    next += n;
  }
  return out.Write(std::span(buffer.data(), used)) && out.Close();
}

bool StdioWrite(const std::string& path, const std::vector<std::uint8_t>& image,
                const std::vector<std::uint8_t>& pieces) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) return false;
  const std::uint8_t* next = image.data();
  bool ok = true;
  for (const auto n : pieces) {
    ok = std::fwrite(next, 1, n, out) == n && ok;
    next += n;
  }
  return std::fclose(out) == 0 && ok;
}

struct Timings {
  double compose = 1e9;
  double stdio = 1e9;
  double block = 1e9;
  std::size_t bytes = 0;
};

// Three alternating rounds of each writer; the best of each counts.
bool Measure(const std::string& composed, const std::string& plain, Timings& best) {
  for (int round = 0; round < 3; ++round) {
    const auto t0 = std::chrono::steady_clock::now();
    if (!ComposeMovesAndLines(composed)) return false;
    best.compose = std::min(best.compose, Seconds(std::chrono::steady_clock::now() - t0));

    const auto image = kx::platform::ReadWholeFile(composed);
    if (!image) return false;
    best.bytes = image->size();
    const auto pieces = PieceLengths(*image);

    const auto t1 = std::chrono::steady_clock::now();
    if (!StdioWrite(plain, *image, pieces)) return false;
    best.stdio = std::min(best.stdio, Seconds(std::chrono::steady_clock::now() - t1));

    const auto t2 = std::chrono::steady_clock::now();
    if (!BlockWrite(plain, *image, pieces)) return false;
    best.block = std::min(best.block, Seconds(std::chrono::steady_clock::now() - t2));
  }
  return true;
}

void BM_ComposeVersusPlainWrite(benchmark::State& state) {
  const std::string composed = TempPath("-composed.u");
  const std::string plain = TempPath("-plain.u");
  Timings alone;
  Timings threaded;
  const bool singleThreaded = __gnu_cxx::__is_single_threaded();
  for (auto _ : state) {
    if (!Measure(composed, plain, alone)) state.SkipWithError("a writer failed");
    // The same with a second thread in the process, as in most host programs: locks
    // then take their atomic instructions (the C library's stream lock too).
    std::promise<void> done;
    std::thread idle([finished = done.get_future()]() mutable { finished.wait(); });
    if (!Measure(composed, plain, threaded)) state.SkipWithError("a writer failed");
    done.set_value();
    idle.join();
  }
  state.counters["bytes"] = static_cast<double>(alone.bytes);
  state.counters["single_threaded"] = singleThreaded ? 1 : 0;
  state.counters["compose_s"] = alone.compose;
  state.counters["stdio_s"] = alone.stdio;
  state.counters["block_s"] = alone.block;
  state.counters["ratio"] = alone.compose / alone.stdio;  // goal: at most 1.5
  state.counters["ratio_block"] = alone.compose / alone.block;
  state.counters["threaded_compose_s"] = threaded.compose;
  state.counters["threaded_ratio"] = threaded.compose / threaded.stdio;
  state.counters["threaded_ratio_block"] = threaded.compose / threaded.block;
  std::filesystem::remove(composed);
  std::filesystem::remove(plain);
}
BENCHMARK(BM_ComposeVersusPlainWrite)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
