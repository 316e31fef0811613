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

#include "control_server.h"
#include "handlers/machine_family.h"
#include "machine_options.h"
#include "platform/clock.h"
#include "platform/socket.h"
#include "serial_server.h"
#include "simulator.h"

namespace {

std::atomic<bool> stopRequested{false};

// A signal can arrive in the middle of anything, so the handler only sets the flag; the wait loop
// in main sees it and does the shutdown.
void OnSignal(int) { stopRequested = true; }

// Goes to standard error, which keeps standard output for the lines a starting program waits for.
// The text is a printf format, so a percent sign in it must be doubled.
void Usage() {
  std::fprintf(stderr,
               "usage: kxsim [--model M1..M9] [--bind ADDRESS] [--port N] [--no-udp] [--no-stream]\n"
               "             [--version TEXT] [--silent] [--refuse] [--drop-ack] [--reply-delay MS]\n"
               "             [--serial] [--count N] [--loss SHARE] [--delay-share SHARE] [--dup SHARE]\n"
               "             [--delay-ms MS] [--seed N] [--time-scale S] [--axis NAME=SPEED,ACCEL]\n"
               "             [--cut-speed V] [--trace FILE] [--control-port N] [--no-stdin]\n"
               "Serves a simulated controller on ADDRESS (default 127.0.0.1) and prints\n"
               "\"listening on ADDRESS:PORT\" once it is ready. With --serial it also serves\n"
               "the serial line on a pseudo-terminal and prints \"serial on PATH\" (open PATH\n"
               "as the COM port). --count N serves N controllers on N consecutive addresses\n"
               "from ADDRESS on, each printing its own line.\n"
               "--loss, --delay-share and --dup make that share of the UDP datagrams be lost,\n"
               "held back --delay-ms (default 1500) or delivered twice, in each direction:\n"
               "SHARE is a fraction (0.01) or a percentage (1%%), or two of them, to the\n"
               "controller and to the host (0.01,0.05). --seed repeats a run's draws.\n"
               "The machine moves in model time: --time-scale 0.01 runs it a hundred times\n"
               "faster, 0 at once. Control commands are read on standard input (unless\n"
               "--no-stdin) and, with --control-port, on that loopback port; they act on the\n"
               "first controller, which alone writes the --trace file. See sim/README.md.\n");
}

// A whole decimal number within [low, high]; anything else ends the program with the usage.
long Number(const char* option, const char* text, long low, long high) {
  char* end = nullptr;
  errno = 0;
  const long n = std::strtol(text, &end, 10);
  // Text without digits, trailing characters and overflow are caught before the range matters.
  // Callers narrow the result to smaller types, and rely on low and high to make that fit.
  if (end == text || *end != '\0' || errno == ERANGE || n < low || n > high) {
    std::fprintf(stderr, "kxsim: %s needs a number from %ld to %ld, not %s\n", option, low, high, text);
    Usage();
    std::exit(2);  // NOLINT(concurrency-mt-unsafe): options are read before any thread starts
  }
  return n;
}

// A share of datagrams: a fraction from 0 to 1, or a percentage ending in %.
double Share(const char* option, const std::string& text) {
  char* end = nullptr;
  errno = 0;
  double share = std::strtod(text.c_str(), &end);
  // A lone "%" has no number before it and must not pass as 0 percent. "5%" gives 0.05, while a
  // plain "1" means every datagram, not one percent.
  const bool percent = end != text.c_str() && *end == '%';
  if (percent) {
    share /= 100;
    ++end;
  }
  // The range test is written as a negation so that NaN, which fails both comparisons, is refused
  // too.
  if (end == text.c_str() || *end != '\0' || errno == ERANGE || !(share >= 0 && share <= 1)) {
    std::fprintf(stderr, "kxsim: %s needs a share from 0 to 1 (or 0%% to 100%%), not %s\n", option, text.c_str());
    Usage();
    std::exit(2);  // NOLINT(concurrency-mt-unsafe): options are read before any thread starts
  }
  return share;
}

// SHARE for both directions, or TO-CONTROLLER,TO-HOST.
void Shares(const char* option, const char* text, double kx::sim::DirectionWeather::*field,
            kx::sim::Weather& weather) {
  const std::string all = text;
  const auto comma = all.find(',');
  // Without a comma this takes the whole text, and the same share then serves both directions. A
  // trailing comma, as in "0.01,", leaves an empty second share, which Share refuses. The member
  // pointer lets one function fill loss, delayShare or dup.
  const double toController = Share(option, all.substr(0, comma));
  const double toHost = comma == std::string::npos ? toController : Share(option, all.substr(comma + 1));
  weather.toController.*field = toController;
  weather.toHost.*field = toHost;
}

}  // namespace

// Reads and checks the options, starts the controllers, opens the serial and control channels,
// announces them, and then waits for a signal or a quit request. Bad options end with status 2; a
// failure to open or announce a service ends with 1.
int main(int argc, char** argv) {
  kx::sim::SimOptions options;
  options.bindAddress = "127.0.0.1";
  kx::sim::Faults faults;
  kx::sim::Weather weather;
  bool serial = false;
  long count = 1;
  kx::sim::MachineOptions machine;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Advances i past the value, so the loop does not read it as an option. Whatever follows is
    // taken, even text that starts with dashes.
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
    else if (arg == "--loss") Shares("--loss", value(), &kx::sim::DirectionWeather::loss, weather);
    else if (arg == "--delay-share") Shares("--delay-share", value(), &kx::sim::DirectionWeather::delayShare, weather);
    else if (arg == "--dup") Shares("--dup", value(), &kx::sim::DirectionWeather::dup, weather);
    else if (arg == "--delay-ms") weather.delayMs = static_cast<int>(Number("--delay-ms", value(), 0, 600000));
    else if (arg == "--seed")
      weather.seed = static_cast<std::uint32_t>(Number("--seed", value(), 0, 2147483647L));
    else if (kx::sim::IsMachineFlag(arg)) kx::sim::ReadMachineOption(machine, arg, "");
    else if (kx::sim::IsMachineOption(arg)) {
      // ReadMachineOption sees the options in command-line order, so a repeated option overrides
      // the earlier one, while --axis for different axes adds up.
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
  if (serial && count > 1) {
    std::fprintf(stderr, "kxsim: --serial serves one controller; leave out --count\n");
    return 2;
  }
  const auto first = kx::platform::ParseDottedIpv4(options.bindAddress.c_str());
  // The subtraction gives the number of addresses above the first, and count - 1 of them are
  // needed. Comparing this way avoids the wrap that adding to the address could cause: with one
  // address left, --count 2 fits and --count 3 does not.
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
    kx::sim::Weather own = weather;
    own.seed += static_cast<std::uint32_t>(n);  // each controller draws its own faults
    sims.back()->SetWeather(own);
    kx::sim::MachineOptions mine = machine;
    // The controllers would otherwise all open the same trace file.
    if (n > 0) mine.traceFile.clear();
    // The machine is configured before Start, so a host cannot reach a controller that still has
    // default limits.
    if (const auto problem = kx::sim::ApplyMachineOptions(*sims.back(), mine)) {
      std::fprintf(stderr, "kxsim: %s\n", problem->c_str());
      return 2;
    }
    if (!sims.back()->Start()) {
      std::fprintf(stderr, "kxsim: cannot serve on %s:%u\n", each.bindAddress.c_str(), options.port);
      return 1;
    }
  }
  // The vector is not changed after this point, so the reference stays valid for the serial and
  // control servers built on it.
  kx::sim::Simulator& sim = *sims.front();
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  kx::sim::SerialServer serialServer(sim);
  if (serial && !serialServer.Start()) {
    std::fprintf(stderr, "kxsim: cannot open a pseudo-terminal\n");
    return 1;
  }
  // Printed only after every controller has started and the pseudo-terminal, if asked for, is
  // open, so a program that reads a line can connect at once.
  for (const auto& each : sims)
    std::printf("listening on %s:%u (model %s)\n", each->Address().c_str(), options.port, options.model.c_str());
  if (serial) std::printf("serial on %s\n", serialServer.DevicePath().c_str());
  kx::sim::ControlServer control(sim);
  if (machine.controlPort != 0) {
    // Never beyond loopback: the port changes every register and fault.
    const std::uint32_t bound = sim.Bound().address;
    // A controller already bound to a loopback address shares it with the control port; for other
    // bindings the control port falls back to the standard loopback address.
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
  // Commands are handled away from this thread, which only polls the two stop conditions. It looks
  // every 100 ms, so a stop may take that long to be noticed.
  if (machine.stdinControl) control.ServeStandardInput();
  while (!stopRequested && !control.QuitRequested()) kx::platform::SleepMs(100);
  serialServer.Stop();
  for (auto& each : sims) each->Stop();
  // std::_Exit below runs no destructors, so the trace must be closed by hand. That happens after
  // the controllers have stopped.
  sim.Family<kx::sim::MachineFamily>().Machine().SetTraceFile("");  // flushed and closed
  (void)std::fflush(stdout);  // nothing is left to do about a failure
  // The standard input reader may still be blocked in its read: leave without tearing
  // down what it could reach.
  std::_Exit(0);
}
