// Whole exchanges through the library against the simulator, each beside the bare round
// trips they are made of: parameter record transfers, direct-mode streaming of a job, and
// a firmware transfer against its floor of pauses.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bare_peers.h"
#include "bench_session.h"
#include "kxlib.h"
#include "rounds.h"
#include "platform/files.h"
#include "simulator.h"
#include "wire/file_scramble.h"
#include "wire/update_formats.h"

namespace {

using kx::bench::OpenSimulator;

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// A record transfer is `steps` round trips; its baseline is as many bare ones. The two
// alternate, five transfers a round.
template <typename Bare>
void RecordTransfer(benchmark::State& state, bool stream, std::uint16_t (*transfer)(), int steps,
                    std::size_t frameBytes, std::size_t replyBytes) {
  constexpr int kRounds = 9;
  constexpr int kTransfersPerRound = 5;
  kx::sim::Simulator sim;
  if (!OpenSimulator(state, sim, stream)) return;
  Bare bare(frameBytes, replyBytes);
  if (!bare.Ok()) {
    state.SkipWithError("the bare peer did not come up");
    return;
  }
  const auto transfers = [&] {
    const auto start = Clock::now();
    for (int i = 0; i < kTransfersPerRound; ++i)
      if (transfer() != 0) return 0.0;
    return SecondsSince(start) / kTransfersPerRound;
  };
  for (auto _ : state) {
    auto rounds = kx::bench::AlternateRounds(
        kRounds, [&] { return bare.RoundTripNs(steps * kTransfersPerRound) * steps / 1e9; }, transfers);
    if (!rounds) {
      state.SkipWithError("a transfer or a bare round trip failed");
      break;
    }
    state.counters["transfer_ms"] = rounds->libraryMean * 1e3;
    state.counters["bare_ms"] = rounds->baselineMean * 1e3;
    state.counters["ratio_to_bare"] = kx::bench::Median(rounds->ratios);  // goal: at most 1.3
  }
  KX_Close();
  KX_SetTCPOnOff(0);
}

// Reads: four payload bytes out, an acknowledgement and nine bytes back; writes: fourteen
// payload bytes out, an acknowledgement back.
using kx::bench::BareStreamPingPong;
using kx::bench::BareUdpPingPong;
void BM_UserRecordUploadUdp(benchmark::State& s) {
  RecordTransfer<BareUdpPingPong>(s, false, KX_UploadUserPara, 62, 6, 9);
}
void BM_UserRecordUploadStream(benchmark::State& s) {
  RecordTransfer<BareStreamPingPong>(s, true, KX_UploadUserPara, 62, 4, 9);
}
void BM_VendorRecordDownloadUdp(benchmark::State& s) {
  RecordTransfer<BareUdpPingPong>(s, false, KX_DownloadVendorPara, 119, 16, 0);
}
void BM_VendorRecordDownloadStream(benchmark::State& s) {
  RecordTransfer<BareStreamPingPong>(s, true, KX_DownloadVendorPara, 119, 14, 0);
}
BENCHMARK(BM_UserRecordUploadUdp)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UserRecordUploadStream)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VendorRecordDownloadUdp)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VendorRecordDownloadStream)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// Ten megabytes of relative lines composed straight down the link, beside stop-and-wait of
// the very same frames (1000 job bytes each) to the same simulator, with the same
// acknowledgements and no library in between. The two alternate for eleven rounds; the
// median of the rounds' ratios counts, so that a busy moment of the machine tilts it less.
// `ratio_bare_peer` is against a peer that acknowledges without looking at the frame.
double ComposeJobDirect(int lines) {
  const auto start = Clock::now();
  bool ok = KX_StrtWFile(nullptr) == 0;
  double x = 0;
  for (int i = 0; ok && i < lines; ++i) {
    x += (i & 1) ? 0.5 : -0.25;
    ok = KX_wLineTo(x, x) == 0;
  }
  ok = ok && KX_wSetFileEnd() == 0;
  return ok ? SecondsSince(start) : -1;
}

void BM_DirectModeStreaming(benchmark::State& state) {
  constexpr std::size_t kJobBytes = 10u << 20;
  constexpr int kLines = static_cast<int>(kJobBytes / 5);  // A9 dx dy: five bytes each
  constexpr int kRounds = 11;
  kx::sim::Simulator sim;
  if (!OpenSimulator(state, sim, false)) return;
  std::vector<double> ratios;
  double jobSeconds = 0;
  double bareSeconds = 0;
  for (auto _ : state) {
    for (int round = 0; round < kRounds; ++round) {
      sim.ClearFrames();
      const double job = ComposeJobDirect(kLines);
      if (job < 0) {
        state.SkipWithError("composing failed");
        break;
      }
      std::vector<std::vector<std::uint8_t>> frames;
      for (auto& f : sim.Frames()) frames.push_back(std::move(f.clear));
      sim.ClearFrames();
      const double bare = kx::bench::BareStopAndWaitSeconds(frames, sim.Bound());
      if (sim.Frames().size() != frames.size()) {
        state.SkipWithError("the simulator did not take every replayed frame");
        break;
      }
      ratios.push_back(bare / job);
      jobSeconds += job;
      bareSeconds += bare;
    }
  }
  if (ratios.empty()) return;
  kx::bench::BareUdpPingPong barePeer(1002, 0);
  const double bareNs = barePeer.Ok() ? barePeer.RoundTripNs(static_cast<int>(kJobBytes / 1000)) : 0;
  const double perJob = jobSeconds / static_cast<double>(ratios.size());
  state.counters["job_s"] = perJob;
  state.counters["stop_and_wait_s"] = bareSeconds / static_cast<double>(ratios.size());
  const double median = kx::bench::Median(ratios);
  state.counters["throughput_ratio"] = median;  // goal: at least 0.9
  state.counters["ratio_min"] = ratios.front();
  state.counters["ratio_max"] = ratios.back();
  state.counters["ratio_bare_peer"] = bareNs * (kJobBytes / 1000) / 1e9 / perJob;
  KX_Close();
}
BENCHMARK(BM_DirectModeStreaming)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// A firmware image of kind 1: 513 pieces with 10 ms pauses and the final second.
void BM_FirmwareTransferKind1(benchmark::State& state) {
  kx::sim::Simulator sim;
  if (!OpenSimulator(state, sim, false)) return;
  std::vector<std::uint8_t> body(200000);
  for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<std::uint8_t>(i * 31 + 7);
  kx::wire::UpdateHeader header = kx::wire::DefaultUpdateHeader();
  header.fileSize = static_cast<std::uint32_t>(kx::wire::kUpdateHeaderSize + body.size());
  header.bodySum = kx::wire::ByteSum(body);
  header.imageKind = 1;
  header.boardIds.fill(0);
  header.boardIds[0] = 0x2F31;
  header.boardIdCount = 1;
  auto file = kx::wire::EncodeUpdateHeader(header);
  file.insert(file.end(), body.begin(), body.end());
  kx::wire::FileScramble(file);
  const std::string path =
      (std::filesystem::temp_directory_path() / ("kxlib-bench-" + std::to_string(std::random_device{}()) + ".upd"))
          .string();
  kx::platform::OutputFile out;
  if (!out.Create(path) || !out.Write(file) || !out.Close()) {
    state.SkipWithError("cannot write the update file");
    return;
  }
  double seconds = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    if (KX_Upgrade(path.c_str()) != 0) state.SkipWithError("transfer failed");
    seconds += SecondsSince(start);
  }
  kx::platform::RemoveFile(path);
  const double floor = 513 * 0.010 + 1.0;
  state.counters["transfer_s"] = seconds / static_cast<double>(state.iterations());
  state.counters["ratio_to_floor"] = seconds / static_cast<double>(state.iterations()) / floor;  // goal: at most 1.05
  KX_Close();
}
BENCHMARK(BM_FirmwareTransferKind1)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
