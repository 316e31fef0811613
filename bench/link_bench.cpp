// Register round trips through the library against the simulator, beside a bare UDP
// ping-pong of the same sizes on the same loopback; and the CPU a silent receive burns.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>

#include "kxlib.h"
#include "platform/socket.h"
#include "simulator.h"

namespace {

using kx::platform::Endpoint;

// Answers each datagram with a one-byte acknowledgement and a nine-byte reply, as the
// controller answers a register read, with no protocol work at all.
class BareEcho {
 public:
  explicit BareEcho(const Endpoint& at) : socket_(kx::platform::BindDatagramSocket(at)) {
    thread_ = std::thread([this] {
      std::uint8_t buffer[64];
      const std::uint8_t ack[1] = {0x33};
      const std::uint8_t reply[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
      while (running_) {
        if (!socket_->WaitReadable(20)) continue;
        const auto got = socket_->Receive(buffer);
        if (got.result != kx::platform::IoResult::kOk) continue;
        socket_->Send(ack, got.from);
        socket_->Send(reply, got.from);
      }
    });
  }
  ~BareEcho() {
    running_ = false;
    thread_.join();
  }

 private:
  std::unique_ptr<kx::platform::Socket> socket_;
  std::atomic<bool> running_{true};
  std::thread thread_;
};

// Nanoseconds per bare round trip, measured on the spot.
double BareRoundTripNs(int count) {
  const Endpoint server{(127u << 24) | (201u << 16) | (7u << 8) | 9u, 50200};
  BareEcho echo(server);
  auto client = kx::platform::BindDatagramSocket(Endpoint{(127u << 24) | 1u, 0});
  const std::uint8_t frame[6] = {0, 1, 2, 3, 4, 5};
  std::uint8_t buffer[100];
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < count; ++i) {
    client->Send(frame, server);
    for (int got = 0; got < 2;) {
      client->WaitReadable(1000);
      if (client->Receive(buffer).result == kx::platform::IoResult::kOk) ++got;
    }
  }
  return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() / count;
}

void BM_BareUdpPingPong(benchmark::State& state) {
  double ns = 0;
  for (auto _ : state) ns = BareRoundTripNs(1000);
  state.counters["ns_per_round_trip"] = ns;
}
BENCHMARK(BM_BareUdpPingPong)->Iterations(3)->UseRealTime();

void RegisterReadRoundTrip(benchmark::State& state, bool stream) {
  kx::sim::Simulator sim;
  if (!sim.Start()) {
    state.SkipWithError("simulator did not start");
    return;
  }
  KX_SetTCPOnOff(stream ? 1 : 0);
  KX_SetIPPort(1, 0);
  if (KX_Open(1, 0, sim.Address().c_str()) != 0) {
    state.SkipWithError("open failed");
    return;
  }
  const double bare = BareRoundTripNs(2000);
  std::uint8_t raw[5];
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    if (KX_ReadParam(0x221, raw) != 0) state.SkipWithError("read failed");
  }
  const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() /
                    static_cast<double>(state.iterations());
  state.counters["ns_per_round_trip"] = ns;
  state.counters["bare_udp_ns"] = bare;
  state.counters["ratio_to_bare"] = ns / bare;  // goal: at most 1.3
  KX_Close();
  KX_SetTCPOnOff(0);
}

void BM_RegisterReadUdp(benchmark::State& state) { RegisterReadRoundTrip(state, false); }
void BM_RegisterReadStream(benchmark::State& state) { RegisterReadRoundTrip(state, true); }
BENCHMARK(BM_RegisterReadUdp)->UseRealTime();
BENCHMARK(BM_RegisterReadStream)->UseRealTime();

// A read from a silent controller waits its full second; the wait should cost next to
// no processor time.
void BM_SilentReceiveCpuShare(benchmark::State& state) {
  kx::sim::Simulator sim;
  if (!sim.Start()) {
    state.SkipWithError("simulator did not start");
    return;
  }
  KX_SetIPPort(1, 0);
  if (KX_Open(1, 0, sim.Address().c_str()) != 0) {
    state.SkipWithError("open failed");
    return;
  }
  kx::sim::Faults silent;
  silent.silent = true;
  sim.SetFaults(silent);
  std::uint8_t raw[5];
  double cpu = 0;
  double wall = 0;
  for (auto _ : state) {
    const std::clock_t c0 = std::clock();
    const auto w0 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(KX_ReadParam(0x221, raw));
    cpu += static_cast<double>(std::clock() - c0) / CLOCKS_PER_SEC;
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count();
  }
  state.counters["cpu_percent_of_wait"] = wall > 0 ? 100.0 * cpu / wall : 0;
  KX_Close();
}
BENCHMARK(BM_SilentReceiveCpuShare)->Iterations(2)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
