// The kxsim options that shape the machine: its time scale, axis limits, cutting speed,
// trace file and control channels.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "machine/machine_config.h"
#include "simulator.h"

namespace kx::sim {

struct MachineOptions {
  machine::MachineConfig config;
  double timeScale = 1;
  std::string traceFile;
  std::uint16_t controlPort = 0;  // 0: none
  bool stdinControl = true;
};

// Options that take a value: --time-scale, --axis, --cut-speed, --focus-z, --trace,
// --control-port. --no-stdin takes none and is read by ReadMachineOption with any value.
bool IsMachineOption(const std::string& option);
bool IsMachineFlag(const std::string& option);
// None, or what is wrong with the value.
std::optional<std::string> ReadMachineOption(MachineOptions& options, const std::string& option,
                                             const std::string& value);
std::optional<std::string> ApplyMachineOptions(Simulator& sim, const MachineOptions& options);

}  // namespace kx::sim
