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
#include "simulator.h"

namespace {

using kx::bench::OpenSimulator;

using Clock = std::chrono::steady_clock;

void RoundTrips(benchmark::State& state, bool stream, const std::function<bool()>& call) {
  kx::sim::Simulator sim;
  if (!OpenSimulator(state, sim, stream)) return;
  // A register read: four payload bytes out (six with the sum), one acknowledgement and
  // nine reply bytes back.
  const double bare = stream ? kx::bench::BareStreamRoundTripNs(2000, 4, 9) : kx::bench::BareUdpRoundTripNs(2000, 6, 9);
  const auto start = Clock::now();
  for (auto _ : state) {
    if (!call()) state.SkipWithError("call failed");
  }
  const double ns = std::chrono::duration<double, std::nano>(Clock::now() - start).count() /
                    static_cast<double>(state.iterations());
  state.counters["ns_per_call"] = ns;
  state.counters["bare_ns"] = bare;
  state.counters["ratio_to_bare"] = ns / bare;  // goal: at most 1.3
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

void BM_RegisterReadUdp(benchmark::State& state) { RoundTrips(state, false, ReadRegister); }
void BM_RegisterReadStream(benchmark::State& state) { RoundTrips(state, true, ReadRegister); }
void BM_StatusPollUdp(benchmark::State& state) { RoundTrips(state, false, PollStatus); }
void BM_StatusPollStream(benchmark::State& state) { RoundTrips(state, true, PollStatus); }
BENCHMARK(BM_RegisterReadUdp)->UseRealTime();
BENCHMARK(BM_RegisterReadStream)->UseRealTime();
BENCHMARK(BM_StatusPollUdp)->UseRealTime();
BENCHMARK(BM_StatusPollStream)->UseRealTime();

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
