// kxsim: the controller simulator as a program, for host developers without a board.
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "control_server.h"
#include "handlers/machine_family.h"
#include "machine_options.h"
#include "platform/clock.h"
#include "serial_server.h"
#include "simulator.h"

namespace {

std::atomic<bool> stopRequested{false};

void OnSignal(int) { stopRequested = true; }

void Usage() {
  std::fprintf(stderr,
               "usage: kxsim [--model M1..M9] [--bind ADDRESS] [--port N] [--no-udp] [--no-stream]\n"
               "             [--version TEXT] [--silent] [--refuse] [--drop-ack] [--reply-delay MS]\n"
               "             [--serial] [--time-scale S] [--axis NAME=SPEED,ACCEL] [--cut-speed V]\n"
               "             [--trace FILE] [--control-port N] [--no-stdin]\n"
               "Serves a simulated controller on ADDRESS (default 127.0.0.1) and prints\n"
               "\"listening on ADDRESS:PORT\" once it is ready. With --serial it also serves\n"
               "the serial line on a pseudo-terminal and prints \"serial on PATH\" (open PATH\n"
               "as the COM port). The machine moves in model time: --time-scale 0.01 runs it a\n"
               "hundred times faster, 0 at once. Control commands are read on standard input\n"
               "(unless --no-stdin) and, with --control-port, on that loopback port; see\n"
               "sim/README.md.\n");
}

// A whole decimal number within [low, high]; anything else ends the program with the usage.
long Number(const char* option, const char* text, long low, long high) {
  char* end = nullptr;
  errno = 0;
  const long n = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || errno == ERANGE || n < low || n > high) {
    std::fprintf(stderr, "kxsim: %s needs a number from %ld to %ld, not %s\n", option, low, high, text);
    Usage();
    std::exit(2);  // NOLINT(concurrency-mt-unsafe): options are read before any thread starts
  }
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  kx::sim::SimOptions options;
  options.bindAddress = "127.0.0.1";
  kx::sim::Faults faults;
  bool serial = false;
  kx::sim::MachineOptions machine;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&]() -> const char* {
      if (i + 1 >= argc) {
        Usage();
        std::exit(2);  // NOLINT(concurrency-mt-unsafe): options are read before any thread starts
      }
      return argv[++i];
    };
    if (arg == "--model") options.model = value();
    else if (arg == "--bind") options.bindAddress = value();
    else if (arg == "--port") options.port = static_cast<std::uint16_t>(Number("--port", value(), 0, 65535));
    else if (arg == "--no-udp") options.udp = false;
    else if (arg == "--no-stream") options.stream = false;
    else if (arg == "--version") options.version = value();
    else if (arg == "--silent") faults.silent = true;
    else if (arg == "--refuse") faults.refuse = -1;
    else if (arg == "--drop-ack") faults.dropAck = -1;
    else if (arg == "--reply-delay")
      faults.replyDelayMs = static_cast<int>(Number("--reply-delay", value(), 0, INT_MAX));
    else if (arg == "--serial") serial = true;
    else if (kx::sim::IsMachineFlag(arg)) kx::sim::ReadMachineOption(machine, arg, "");
    else if (kx::sim::IsMachineOption(arg)) {
      if (const auto problem = kx::sim::ReadMachineOption(machine, arg, value())) {
        std::fprintf(stderr, "kxsim: %s\n", problem->c_str());
        Usage();
        return 2;
      }
    }
    else if (arg == "--help" || arg == "-h") {
      Usage();
      return 0;
    } else {
      std::fprintf(stderr, "kxsim: unknown option %s\n", arg.c_str());
      Usage();
      return 2;
    }
  }
  if (kx::wire::FindModelByName(options.model.c_str()) == nullptr) {
    std::fprintf(stderr, "kxsim: unknown model %s (M1..M9)\n", options.model.c_str());
    return 2;
  }
  kx::sim::Simulator sim(options);
  sim.SetFaults(faults);
  if (const auto problem = kx::sim::ApplyMachineOptions(sim, machine)) {
    std::fprintf(stderr, "kxsim: %s\n", problem->c_str());
    return 2;
  }
  if (!sim.Start()) {
    std::fprintf(stderr, "kxsim: cannot serve on %s:%u\n", options.bindAddress.c_str(), options.port);
    return 1;
  }
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  kx::sim::SerialServer serialServer(sim);
  if (serial && !serialServer.Start()) {
    std::fprintf(stderr, "kxsim: cannot open a pseudo-terminal\n");
    return 1;
  }
  std::printf("listening on %s:%u (model %s)\n", sim.Address().c_str(), options.port, options.model.c_str());
  if (serial) std::printf("serial on %s\n", serialServer.DevicePath().c_str());
  kx::sim::ControlServer control(sim);
  if (machine.controlPort != 0) {
    // Never beyond loopback: the port changes every register and fault.
    const std::uint32_t bound = sim.Bound().address;
    const std::uint32_t address = (bound >> 24) == 127 ? bound : (127u << 24) | 1u;
    if (!control.Listen({address, machine.controlPort})) {
      std::fprintf(stderr, "kxsim: cannot serve control on %s:%u\n", kx::platform::FormatIpv4(address).c_str(),
                   machine.controlPort);
      return 1;
    }
    std::printf("control on %s:%u\n", kx::platform::FormatIpv4(address).c_str(), machine.controlPort);
  }
  // Whoever started us waits for these lines; if they cannot arrive, stop rather than hang it.
  if (std::fflush(stdout) != 0) return 1;
  if (machine.stdinControl) control.ServeStandardInput();
  while (!stopRequested && !control.QuitRequested()) kx::platform::SleepMs(100);
  serialServer.Stop();
  sim.Stop();
  sim.Family<kx::sim::MachineFamily>().Machine().SetTraceFile("");  // flushed and closed
  (void)std::fflush(stdout);  // nothing is left to do about a failure
  // The standard input reader may still be blocked in its read: leave without tearing
  // down what it could reach.
  std::_Exit(0);
}
