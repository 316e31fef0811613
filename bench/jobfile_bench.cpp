// Loading and converting a 100 MB job file of mixed moves and lines, each beside a
// baseline in the same run: for the load, reading the file, unscrambling it and filling a
// fresh array with as many 40-byte records; for the conversion, the load itself.
// Goals: load at most 2x its baseline and at most 48 bytes of peak memory per item;
// conversion at most 1.5x the load.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "jobfile/job_data_item.h"
#include "jobfile/job_file_reader.h"
#include "platform/files.h"
#include "wire/packing.h"
#include "wire/scramble.h"

namespace {

namespace wire = kx::wire;

constexpr std::size_t kFileBytes = 100u << 20;
constexpr int kRounds = 3;

struct BenchFile {
  std::string folder;
  std::string path;
  std::string converted;
  BenchFile() {
    folder = (std::filesystem::temp_directory_path() / "kx_jobfile_bench").string();
    std::filesystem::create_directories(folder);
    path = folder + "/mixed.u";
    converted = folder + "/converted.u";
    Write();
  }
  ~BenchFile() {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }

  // Mostly relative moves and lines, an absolute one now and then, power settings between.
  void Write() const {
    std::vector<std::uint8_t> clear = {0xD8, 0x00, 0xD8, 0x12};
    clear.reserve(kFileBytes + 64);
    std::uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    while (clear.size() < kFileBytes) {
      const std::uint32_t r = next();
      const auto d = wire::Pack14(r >> 8);
      switch (r % 16) {
        case 0: {
          const auto x = wire::PackValue(static_cast<std::int32_t>(r % 600000));
          const auto y = wire::PackValue(static_cast<std::int32_t>((r >> 3) % 400000));
          clear.push_back((r & 0x100) ? 0xA8 : 0x88);
          clear.insert(clear.end(), x.begin(), x.end());
          clear.insert(clear.end(), y.begin(), y.end());
          break;
        }
        case 1:
          clear.insert(clear.end(), {std::uint8_t{0xC6}, std::uint8_t{0x01}, d[0], d[1]});
          break;
        case 2: case 3: case 4: case 5: case 6:
          clear.insert(clear.end(), {static_cast<std::uint8_t>((r & 0x100) ? 0xA9 : 0x89), d[0], d[1], d[1], d[0]});
          break;
        default:
          clear.insert(clear.end(), {static_cast<std::uint8_t>(0xAA + (r & 0x1)), d[0], d[1]});
          break;
      }
    }
    clear.push_back(0xD7);
    wire::LinkScramble(clear);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(clear.data()), static_cast<std::streamsize>(clear.size()));
  }
};

const BenchFile& File() {
  static BenchFile file;
  return file;
}

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Resident memory in bytes from the process's own status ("VmRSS" now, "VmHWM" its peak).
std::size_t StatusBytes(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string key;
  std::size_t kib = 0;
  while (in >> key) {
    if (key == std::string(field) + ":") {
      in >> kib;
      return kib * 1024;
    }
    in.ignore(1 << 12, '\n');
  }
  return 0;
}

// Resets the peak to the present resident size (Linux); false where that is not possible.
bool ResetPeak() {
  std::ofstream out("/proc/self/clear_refs");
  out << "5";
  out.flush();
  return out.good();
}

double Baseline(std::size_t items) {
  const auto start = std::chrono::steady_clock::now();
  auto data = kx::platform::ReadWholeFile(File().path);
  wire::LinkUnscramble(*data);
  auto records = std::make_unique<kx::jobfile::JobDataItem[]>(items);
  for (std::size_t i = 0; i < items; ++i) {
    records[i].kind = static_cast<std::uint16_t>((*data)[i % data->size()]);
    records[i].valueCount = 2;
    records[i].values[0] = static_cast<double>(i);
  }
  benchmark::DoNotOptimize(records.get());
  return Seconds(std::chrono::steady_clock::now() - start);
}

void BM_JobFileLoadAgainstBaseline(benchmark::State& state) {
  File();
  kx::jobfile::JobFileReader reader;
  double load = 1e9, baseline = 1e9, perItem = 0;
  std::size_t items = 0;
  for (auto _ : state) {
    for (int round = 0; round < kRounds; ++round) {
      reader.Release();
      const bool peakKnown = ResetPeak();
      const std::size_t before = StatusBytes("VmRSS");
      const auto start = std::chrono::steady_clock::now();
      if (reader.Load(File().path) != 0) state.SkipWithError("load failed");
      load = std::min(load, Seconds(std::chrono::steady_clock::now() - start));
      items = reader.List().ItemCount();
      if (peakKnown && items > 0)
        perItem = static_cast<double>(StatusBytes("VmHWM") - before) / static_cast<double>(items);
      reader.Release();
      baseline = std::min(baseline, Baseline(items));
    }
  }
  state.counters["items"] = static_cast<double>(items);
  state.counters["load_s"] = load;
  state.counters["baseline_s"] = baseline;
  state.counters["ratio"] = load / baseline;
  state.counters["peak_bytes_per_item"] = perItem;
}
BENCHMARK(BM_JobFileLoadAgainstBaseline)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_JobFileConvertAgainstLoad(benchmark::State& state) {
  File();
  kx::jobfile::JobFileReader reader;
  double load = 1e9, convert = 1e9;
  for (auto _ : state) {
    for (int round = 0; round < kRounds; ++round) {
      auto start = std::chrono::steady_clock::now();
      if (reader.Load(File().path) != 0) state.SkipWithError("load failed");
      load = std::min(load, Seconds(std::chrono::steady_clock::now() - start));
      reader.Release();
      start = std::chrono::steady_clock::now();
      if (reader.ConvertToExtendedForms(File().path, File().converted) != 0) state.SkipWithError("conversion failed");
      convert = std::min(convert, Seconds(std::chrono::steady_clock::now() - start));
    }
  }
  state.counters["load_s"] = load;
  state.counters["convert_s"] = convert;
  state.counters["ratio"] = convert / load;
}
BENCHMARK(BM_JobFileConvertAgainstLoad)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
