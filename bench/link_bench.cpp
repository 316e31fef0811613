// Round trips through the library against the simulator, each beside a bare ping-pong of
// the same sizes on the same loopback in the same run; and the processor time a silent
// receive burns.
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <functional>

#include "bare_peers.h"
#include "bench_session.h"
#include "kxlib.h"
#include "rounds.h"
#include "simulator.h"

namespace {

using kx::bench::OpenSimulator;

using Clock = std::chrono::steady_clock;

constexpr int kRounds = 9;
constexpr int kCallsPerRound = 300;

// Nanoseconds a call, over `count` calls; 0 when one fails.
double CallNs(const std::function<bool()>& call, int count) {
  const auto start = Clock::now();
  for (int i = 0; i < count; ++i)
    if (!call()) return 0;
  return std::chrono::duration<double, std::nano>(Clock::now() - start).count() / count;
}

// The library's calls and the bare round trips alternate, round by round.
template <typename Bare>
void RoundTrips(benchmark::State& state, bool stream, const std::function<bool()>& call) {
  kx::sim::Simulator sim;
  if (!OpenSimulator(state, sim, stream)) return;
  // A register read: four payload bytes out (six with the sum), one acknowledgement and
  // nine reply bytes back.
  Bare bare(stream ? 4 : 6, 9);
  if (!bare.Ok()) {
    state.SkipWithError("the bare peer did not come up");
    return;
  }
  for (auto _ : state) {
    auto rounds = kx::bench::AlternateRounds(
        kRounds, [&] { return bare.RoundTripNs(kCallsPerRound); }, [&] { return CallNs(call, kCallsPerRound); });
    if (!rounds) {
      state.SkipWithError("a round trip failed");
      break;
    }
    state.counters["ns_per_call"] = rounds->libraryMean;
    state.counters["bare_ns"] = rounds->baselineMean;
    state.counters["ratio_to_bare"] = kx::bench::Median(rounds->ratios);  // goal: at most 1.3
  }
  KX_Close();
  KX_SetTCPOnOff(0);
}

bool ReadRegister() {
  std::uint8_t raw[5];
  return KX_ReadParam(0x221, raw) == 0;
}

bool PollStatus() {
  MachineStatus status;
  return KX_GetMachineStauts(&status) == 0;
}

using kx::bench::BareStreamPingPong;
using kx::bench::BareUdpPingPong;
void BM_RegisterReadUdp(benchmark::State& s) { RoundTrips<BareUdpPingPong>(s, false, ReadRegister); }
void BM_RegisterReadStream(benchmark::State& s) { RoundTrips<BareStreamPingPong>(s, true, ReadRegister); }
void BM_StatusPollUdp(benchmark::State& s) { RoundTrips<BareUdpPingPong>(s, false, PollStatus); }
void BM_StatusPollStream(benchmark::State& s) { RoundTrips<BareStreamPingPong>(s, true, PollStatus); }
BENCHMARK(BM_RegisterReadUdp)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RegisterReadStream)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StatusPollUdp)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StatusPollStream)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// A read from a silent controller waits its full second; the wait should cost next to
// no processor time.
void BM_SilentReceiveCpuShare(benchmark::State& state) {
  kx::sim::Simulator sim;
  if (!OpenSimulator(state, sim, false)) return;
  kx::sim::Faults silent;
  silent.silent = true;
  sim.SetFaults(silent);
  std::uint8_t raw[5];
  double cpu = 0;
  double wall = 0;
  for (auto _ : state) {
    const std::clock_t c0 = std::clock();
    const auto w0 = Clock::now();
    benchmark::DoNotOptimize(KX_ReadParam(0x221, raw));
    cpu += static_cast<double>(std::clock() - c0) / CLOCKS_PER_SEC;
    wall += std::chrono::duration<double>(Clock::now() - w0).count();
  }
  state.counters["cpu_percent_of_wait"] = wall > 0 ? 100.0 * cpu / wall : 0;  // goal: under 2
  KX_Close();
}
BENCHMARK(BM_SilentReceiveCpuShare)->Iterations(2)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
