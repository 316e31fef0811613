// The verified download of a 30 KB job: on a clean link against the unverified download
// (the name block and the file's frames as `kxctl job send --no-verify` sends them), and on
// a link that loses, delays and duplicates 1 % of the datagrams each way, in real time, how
// many downloads end stored, and after how many attempts.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench_session.h"
#include "documents/job_batches.h"
#include "documents/verified_download.h"
#include "handlers/document_store.h"
#include "kxlib.h"
#include "link/link.h"
#include "link/network_transport.h"
#include "platform/files.h"
#include "rounds.h"
#include "simulator.h"
#include "wire/job_commands.h"
#include "wire/scramble.h"

namespace {

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<std::uint8_t>;

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// About 30 KB: a start, a move and 6140 relative lines, then the end.
Bytes ThirtyKilobyteJob() {
  using kx::wire::JobCommandId;
  Bytes clear;
  const auto add = [&](JobCommandId id, std::initializer_list<std::int64_t> values) {
    const auto c = kx::wire::EncodeJobCommand(id, values);
    clear.insert(clear.end(), c.View().begin(), c.View().end());
  };
  add(JobCommandId::kStartProcess, {});
  add(JobCommandId::kMoveAbs, {0, 0});
  for (int i = 0; i < 6140; ++i) add(JobCommandId::kLineRel, {(i % 50) + 1, -((i % 30) + 1)});
  add(JobCommandId::kJobEnd, {});
  kx::wire::LinkScramble(clear);
  return clear;
}

// As kxctl sends a job file without proof: the name block, then whole commands in frames
// of at most the composer's 1000 bytes (or `limit`).
std::uint32_t UnverifiedDownload(const Bytes& scrambled, const char* name, std::size_t limit = 1000) {
  if (const auto s = KX_StrtDownFile(name); s != 0) return s;
  Bytes clear = scrambled;
  kx::wire::LinkUnscramble(clear);
  std::size_t start = 0, at = 0;
  while (at < clear.size()) {
    std::size_t next = at + 1;
    while (next < clear.size() && !kx::wire::IsJobCommandByte(clear[next])) ++next;
    if (next - start > limit && at > start) {
      if (const auto s = KX_WritePort(scrambled.data() + start, static_cast<std::uint32_t>(at - start)); s != 0) return s;
      start = at;
    }
    at = next;
  }
  return KX_WritePort(scrambled.data() + start, static_cast<std::uint32_t>(clear.size() - start));
}

void VerifiedAgainstUnverified(benchmark::State& state, bool stream) {
  constexpr int kRounds = 11;
  constexpr int kDownloadsPerRound = 5;
  kx::sim::SimOptions options;
  options.model = stream ? "M8" : "M3";
  kx::sim::Simulator sim(options);
  if (!sim.Start()) {
    state.SkipWithError("simulator did not start");
    return;
  }
  KX_SetCardType(stream ? KX_MODEL_M8 : KX_MODEL_M3);
  KX_SetIPPort(1, 0);
  if (KX_Open(1, 0, sim.Address().c_str()) != 0) {
    state.SkipWithError("open failed");
    return;
  }
  const Bytes job = ThirtyKilobyteJob();
  const std::string path =
      (std::filesystem::temp_directory_path() / ("kx-bench-download-" + std::to_string(std::random_device{}()) + ".u"))
          .string();
  if (!kx::platform::ReplaceFileContents(path, job)) {
    state.SkipWithError("cannot write the job file");
    return;
  }
  // Each download is timed alone; the document it stored is deleted outside the timing.
  const auto timed = [&](auto&& download) {
    double seconds = 0;
    for (int i = 0; i < kDownloadsPerRound; ++i) {
      const auto start = Clock::now();
      if (download() != 0) return 0.0;
      seconds += SecondsSince(start);
      if (KX_DeleteDocument(1) != 0) return 0.0;
    }
    return seconds / kDownloadsPerRound;
  };
  for (auto _ : state) {
    auto rounds = kx::bench::AlternateRounds(
        kRounds, [&] { return timed([&] { return UnverifiedDownload(job, "BENCH"); }); },
        [&] { return timed([&] { return KX_DownloadJobFile(path.c_str(), "BENCH", 5, nullptr, nullptr); }); });
    if (!rounds) {
      state.SkipWithError("a download failed");
      break;
    }
    state.counters["verified_ms"] = rounds->libraryMean * 1e3;
    state.counters["unverified_ms"] = rounds->baselineMean * 1e3;
    state.counters["ratio_to_unverified"] = kx::bench::Median(rounds->ratios);  // goal: at most 2.2
    // The same, against the unverified download in the verified one's longer frames: what
    // the read-back alone costs.
    auto same = kx::bench::AlternateRounds(
        kRounds, [&] { return timed([&] { return UnverifiedDownload(job, "BENCH", 1998); }); },
        [&] { return timed([&] { return KX_DownloadJobFile(path.c_str(), "BENCH", 5, nullptr, nullptr); }); });
    if (same) state.counters["ratio_to_same_frames"] = kx::bench::Median(same->ratios);
  }
  KX_Close();
  KX_SetTCPOnOff(0);
  std::filesystem::remove(path);
}

void BM_VerifiedDownloadUdp(benchmark::State& s) { VerifiedAgainstUnverified(s, false); }
void BM_VerifiedDownloadStream(benchmark::State& s) { VerifiedAgainstUnverified(s, true); }
BENCHMARK(BM_VerifiedDownloadUdp)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VerifiedDownloadStream)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// Downloads on many simulators at once, each with the link's own real-time rules and the
// weather of a seed of its own: 1 % of the datagrams lost, 1 % held back 1.5 s and 1 %
// delivered twice, each way; five attempts each, as kxctl makes them.
void BM_LossyDownloads(benchmark::State& state) {
  constexpr int kSessions = 40;
  constexpr int kPerSession = 5;
  constexpr double kShare = 0.01;
  const Bytes job = ThirtyKilobyteJob();
  Bytes clear = job;
  kx::wire::LinkUnscramble(clear);
  for (auto _ : state) {
    std::vector<std::vector<std::pair<std::uint32_t, std::uint32_t>>> results(kSessions);  // status, attempts
    std::vector<int> wrong(kSessions, 0);
    std::vector<std::thread> threads;
    const auto start = Clock::now();
    for (int i = 0; i < kSessions; ++i) {
      threads.emplace_back([&, i] {
        kx::sim::SimOptions options;
        options.stream = false;
        options.port = static_cast<std::uint16_t>(50300 + i);
        kx::sim::Simulator sim(options);
        if (!sim.Start()) return;
        kx::sim::Weather weather;
        weather.toController = weather.toHost = kx::sim::DirectionWeather{kShare, kShare, kShare};
        weather.seed = 9000 + static_cast<std::uint32_t>(i);
        sim.SetWeather(weather);
        kx::link::Link link;
        auto socket = kx::platform::OpenDatagramSocket(0);
        if (!socket) return;
        link.AttachTransport(kx::link::MakeUdpTransport(std::move(socket), sim.Bound()));
        for (int n = 0; n < kPerSession; ++n) {
          kx::documents::VerifiedDownload download(link);
          const std::uint32_t status = download.Download(job, "LOSSY", 5, {});
          results[i].emplace_back(status, download.AttemptsUsed());
          const auto docs = sim.Family<kx::sim::DocumentStore>().Documents();
          if (status == 0 && (docs.empty() || docs.back().job != clear)) ++wrong[i];
        }
      });
    }
    for (auto& t : threads) t.join();
    std::map<std::uint32_t, int> byStatus, byAttempts;
    int downloads = 0, calledGoodWrongly = 0;
    for (int i = 0; i < kSessions; ++i) {
      calledGoodWrongly += wrong[i];
      for (const auto& [status, attempts] : results[i]) {
        ++downloads;
        ++byStatus[status];
        if (status == 0) ++byAttempts[attempts];
      }
    }
    std::printf("lossy downloads, 1 %% each way, 5 attempts: %d downloads in %.1f s;", downloads, SecondsSince(start));
    for (const auto& [status, n] : byStatus) std::printf(" status %u: %d", status, n);
    std::printf("; attempts of the stored ones:");
    for (const auto& [attempts, n] : byAttempts) std::printf(" %u: %d", attempts, n);
    std::printf("; called good wrongly: %d\n", calledGoodWrongly);
    state.counters["downloads"] = downloads;
    state.counters["stored"] = byStatus[0];
    state.counters["called_good_wrongly"] = calledGoodWrongly;  // goal: 0
  }
}
BENCHMARK(BM_LossyDownloads)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

}  // namespace
