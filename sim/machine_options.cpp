/*
 * Reads the machine's command-line options into MachineOptions and applies them to a simulator.
 * ReadMachineOption takes one option at a time and stores its value only after the whole text has
 * been accepted; otherwise it returns a message for the user. ApplyMachineOptions runs afterwards,
 * once for each simulator.
 */
#include "machine_options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "handlers/machine_family.h"

namespace kx::sim {

namespace {

// The number must fill the whole text, so "12x" is refused, as are "inf" and "nan", which strtod
// would accept.
std::optional<double> Positive(const std::string& text) {
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  if (text.empty() || *end != '\0' || !std::isfinite(v) || v <= 0) return std::nullopt;
  return v;
}

}  // namespace

bool IsMachineOption(const std::string& o) {
  return o == "--time-scale" || o == "--axis" || o == "--cut-speed" || o == "--focus-z" || o == "--trace" ||
         o == "--control-port";
}

bool IsMachineFlag(const std::string& o) { return o == "--no-stdin"; }

std::optional<std::string> ReadMachineOption(MachineOptions& options, const std::string& option,
                                             const std::string& value) {
  char* end = nullptr;
  if (option == "--time-scale") {
    const double v = std::strtod(value.c_str(), &end);
    // Unlike the speeds, a time scale of 0 is allowed.
    if (value.empty() || *end != '\0' || !std::isfinite(v) || v < 0)
      return "--time-scale needs a number of 0 or more, not " + value;
    options.timeScale = v;
  } else if (option == "--axis") {
    // NAME=SPEED,ACCEL, e.g. x=300,3000
    const auto eq = value.find('=');
    // The search starts at the equals sign, so the comma found lies after the name. For x=300,3000
    // the sign is at 1 and the comma at 5, which gives "300" and "3000".
    const auto comma = value.find(',', eq == std::string::npos ? 0 : eq);
    const auto axis = eq == std::string::npos ? std::nullopt : machine::AxisByName(value.substr(0, eq));
    const auto speed = comma == std::string::npos ? std::nullopt : Positive(value.substr(eq + 1, comma - eq - 1));
    const auto accel = comma == std::string::npos ? std::nullopt : Positive(value.substr(comma + 1));
    if (!axis || !speed || !accel) return "--axis takes NAME=SPEED,ACCEL (x..b, mm/s, mm/s^2), not " + value;
    options.config.axes[*axis] = {*speed, *accel};
  } else if (option == "--cut-speed") {
    const auto v = Positive(value);
    if (!v) return "--cut-speed needs a positive number, not " + value;
    options.config.cutSpeed = *v;
  } else if (option == "--focus-z") {
    const double v = std::strtod(value.c_str(), &end);
    if (value.empty() || *end != '\0' || !std::isfinite(v)) return "--focus-z needs a number, not " + value;
    options.config.focusZ = v;
  } else if (option == "--trace") {
    if (value.empty()) return std::string("--trace needs a file");
    options.traceFile = value;
  } else if (option == "--control-port") {
    // strtol sets errno on overflow but does not clear it on success, so an old error would
    // otherwise be taken for a new one.
    errno = 0;
    const long n = std::strtol(value.c_str(), &end, 10);
    if (value.empty() || *end != '\0' || errno == ERANGE || n < 1 || n > 65535)
      return "--control-port needs a port from 1 to 65535, not " + value;
    options.controlPort = static_cast<std::uint16_t>(n);
  } else if (option == "--no-stdin") {
    options.stdinControl = false;
  } else {
    return "unknown option " + option;
  }
  return std::nullopt;
}

// The control port and standard input settings are not applied here; the caller uses them when it
// sets up its control channels.
std::optional<std::string> ApplyMachineOptions(Simulator& sim, const MachineOptions& options) {
  MovingMachine& m = sim.Family<MachineFamily>().Machine();
  if (!m.Configure(options.config)) return std::string("the machine's limits must be positive");
  m.SetTimeScale(options.timeScale);
  if (!options.traceFile.empty() && !m.SetTraceFile(options.traceFile))
    return "cannot write the trace file " + options.traceFile;
  return std::nullopt;
}

}  // namespace kx::sim
