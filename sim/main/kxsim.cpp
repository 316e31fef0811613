// kxsim: the controller simulator as a program, for host developers without a board.
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/socket.h"
#include "serial_server.h"
#include "simulator.h"

namespace {

std::atomic<bool> stopRequested{false};

void OnSignal(int) { stopRequested = true; }

void Usage() {
  std::fprintf(stderr,
               "usage: kxsim [--model M1..M9] [--bind ADDRESS] [--port N] [--no-udp] [--no-stream]\n"
               "             [--version TEXT] [--silent] [--refuse] [--drop-ack] [--reply-delay MS]\n"
               "             [--serial] [--count N]\n"
               "Serves a simulated controller on ADDRESS (default 127.0.0.1) and prints\n"
               "\"listening on ADDRESS:PORT\" once it is ready. With --serial it also serves\n"
               "the serial line on a pseudo-terminal and prints \"serial on PATH\" (open PATH\n"
               "as the COM port). --count N serves N controllers on N consecutive addresses\n"
               "from ADDRESS on, each printing its own line.\n");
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
  long count = 1;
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
    else if (arg == "--count") count = Number("--count", value(), 1, 1024);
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
  if (serial && count > 1) {
    std::fprintf(stderr, "kxsim: --serial serves one controller; leave out --count\n");
    return 2;
  }
  const auto first = kx::platform::ParseDottedIpv4(options.bindAddress.c_str());
  if (!first || 0xFFFFFFFFu - *first < static_cast<std::uint32_t>(count - 1)) {
    std::fprintf(stderr, "kxsim: --bind needs a dotted address with room for %ld after it\n", count);
    return 2;
  }
  std::vector<std::unique_ptr<kx::sim::Simulator>> sims;
  for (long n = 0; n < count; ++n) {
    kx::sim::SimOptions each = options;
    each.bindAddress = kx::platform::FormatIpv4(*first + static_cast<std::uint32_t>(n));
    sims.push_back(std::make_unique<kx::sim::Simulator>(each));
    sims.back()->SetFaults(faults);
    if (!sims.back()->Start()) {
      std::fprintf(stderr, "kxsim: cannot serve on %s:%u\n", each.bindAddress.c_str(), options.port);
      return 1;
    }
  }
  kx::sim::Simulator& sim = *sims.front();
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  kx::sim::SerialServer serialServer(sim);
  if (serial && !serialServer.Start()) {
    std::fprintf(stderr, "kxsim: cannot open a pseudo-terminal\n");
    return 1;
  }
  for (const auto& each : sims)
    std::printf("listening on %s:%u (model %s)\n", each->Address().c_str(), options.port, options.model.c_str());
  if (serial) std::printf("serial on %s\n", serialServer.DevicePath().c_str());
  // Whoever started us waits for these lines; if they cannot arrive, stop rather than hang it.
  if (std::fflush(stdout) != 0) return 1;
  while (!stopRequested) kx::platform::SleepMs(100);
  serialServer.Stop();
  for (auto& each : sims) each->Stop();
  return 0;
}
