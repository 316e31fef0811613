// Composing a job file of 10 million short moves and lines through the exported
// functions, beside writing the same (already scrambled) bytes with plain buffered
// writes: the same command pieces appended to a buffer of the file sink's block size
// (10000 bytes) and written to the same kind of file. Goal: composing costs at most 1.5
// times the plain write. Each side runs three times, alternately; the best run counts,
// so that a busy machine disturbs the ratio less.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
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

bool PlainWrite(const std::string& path, const std::vector<std::uint8_t>& image,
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

void BM_ComposeVersusPlainWrite(benchmark::State& state) {
  const std::string composed = TempPath("-composed.u");
  const std::string plain = TempPath("-plain.u");
  double composeSeconds = 1e9;
  double plainSeconds = 1e9;
  std::size_t bytes = 0;
  for (auto _ : state) {
    for (int round = 0; round < 3; ++round) {
      const auto t0 = std::chrono::steady_clock::now();
      if (!ComposeMovesAndLines(composed)) state.SkipWithError("composing failed");
      composeSeconds = std::min(composeSeconds, Seconds(std::chrono::steady_clock::now() - t0));

      const auto image = kx::platform::ReadWholeFile(composed);
      if (!image) state.SkipWithError("cannot read the job file back");
      bytes = image->size();
      const auto pieces = PieceLengths(*image);

      const auto t1 = std::chrono::steady_clock::now();
      if (!PlainWrite(plain, *image, pieces)) state.SkipWithError("plain write failed");
      plainSeconds = std::min(plainSeconds, Seconds(std::chrono::steady_clock::now() - t1));
    }
  }
  state.counters["bytes"] = static_cast<double>(bytes);
  state.counters["compose_s"] = composeSeconds;
  state.counters["plain_s"] = plainSeconds;
  state.counters["ratio"] = composeSeconds / plainSeconds;
  std::filesystem::remove(composed);
  std::filesystem::remove(plain);
}
BENCHMARK(BM_ComposeVersusPlainWrite)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
