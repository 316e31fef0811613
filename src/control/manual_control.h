// Immediate commands of the operator's work: process control, homing, panel keys,
// jogging, beeper, engraving speed, power limits and panel text. Each is one command
// whose result is the send path's status; nothing is read back.
#pragma once

#include <cstdint>

#include "link/link.h"
#include "wire/control_commands.h"

namespace kx::control {

// Status of a key outside its table.
inline constexpr std::uint32_t kUnknownKey = 2;

class ManualControl {
 public:
  explicit ManualControl(link::Link& link) : link_(link) {}

  // Stop, pause, resume, homing and focus (D8 and the code).
  std::uint32_t Process(wire::ProcessCode code);
  // 2 for a key outside the table (nothing sent).
  std::uint32_t KeyDown(std::uint16_t key);
  std::uint32_t KeyUp(std::uint16_t key);
  // Carried as Packed14: bits above the low 14 are dropped, as for every such field.
  std::uint32_t SetRing(std::uint16_t value);
  std::uint32_t SetEngraveSpeed(double speed);
  // Laser 1's limit; then, when `secondLaser` is non-zero, laser 2's. A failed first
  // send gives 1 and the second is not sent.
  std::uint32_t SetMinPower(double laser1, double laser2, std::int32_t secondLaser);
  std::uint32_t SetMaxPower(double laser1, double laser2, std::int32_t secondLaser);
  // Axis 1 to 5 (5: X and Y together, with the second position); mode 0 to 3.
  // 1 for an axis or mode out of range (nothing sent).
  std::uint32_t AxisMove(std::uint16_t axis, double position, double secondPosition, std::uint8_t mode);
  // Axis 1 to 6, one position; 1 for an axis or mode out of range.
  std::uint32_t AxisMoveEx(std::uint16_t axis, double position, std::uint8_t mode);
  // 1 for a mode out of range.
  std::uint32_t AxisMoveXY(double x, double y, std::uint8_t mode);
  // 1 to 120 text bytes; 1 for missing text or another length (nothing sent).
  std::uint32_t SendTextToHmi(const std::uint8_t* text, std::uint16_t length);

 private:
  std::uint32_t Key(const wire::KeyTable& table, std::uint16_t key);
  std::uint32_t PowerPair(const wire::PowerLimitRows& rows, double laser1, double laser2, std::int32_t secondLaser);

  link::Link& link_;
};

}  // namespace kx::control
