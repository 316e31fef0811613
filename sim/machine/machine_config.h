// What the simulated machine is: its axes with their speed and acceleration limits, and
// the speeds it uses where a job or a manual command names none. The defaults are those
// of a small laser cutter.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>

namespace kx::machine {

// X, Y, Z, U, A, B: axes 1 to 6 of the position registers.
inline constexpr std::size_t kAxisCount = 6;
inline constexpr std::array<const char*, kAxisCount> kAxisNames = {"x", "y", "z", "u", "a", "b"};

struct AxisSettings {
  double speed = 0;         // mm/s, the axis's top speed
  double acceleration = 0;  // mm/s^2
};

struct MachineConfig {
  std::array<AxisSettings, kAxisCount> axes{{
      {400, 4000},  // X
      {400, 4000},  // Y
      {20, 200},    // Z: the table
      {100, 1000},  // U: the feeder or rotary axis
      {100, 1000},  // A
      {100, 1000},  // B
  }};
  double cutSpeed = 100;  // mm/s, lines of a layer without a speed of its own
  double focusZ = 5;      // mm, where focusing takes the table
};

// The axis index of a name ("x".."b") or of a number "1".."6".
std::optional<std::size_t> AxisByName(const std::string& name);

// False when a limit is not a positive, finite number.
bool IsValid(const MachineConfig& config);

}  // namespace kx::machine
