/*
 * Finds an axis by name or by its number counted from one, and checks the limits that motion
 * planning later divides by.
 */
#include "machine/machine_config.h"

#include <cmath>

namespace kx::machine {

std::optional<std::size_t> AxisByName(const std::string& name) {
  for (std::size_t i = 0; i < kAxisCount; ++i)
    if (name == kAxisNames[i] || name == std::to_string(i + 1)) return i;
  return std::nullopt;
}

bool IsValid(const MachineConfig& config) {
  const auto positive = [](double v) { return std::isfinite(v) && v > 0; };
  for (const auto& axis : config.axes)
    if (!positive(axis.speed) || !positive(axis.acceleration)) return false;
  // focusZ is a position, so zero and negative values pass.
  return positive(config.cutSpeed) && std::isfinite(config.focusZ);
}

}  // namespace kx::machine
