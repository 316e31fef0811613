// Address maps of the parameter registers: the per-axis blocks, the laser blocks, the
// indexed register sets and the single registers the exported functions name.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "wire/register_addresses.h"

namespace kx::params {

// Per-axis registers live at AxisBase(axis) + offset, axes 1..6.
using wire::kAxisBases;
inline constexpr std::uint16_t kAxisFlagOffset = 0x0;

// Nothing for an axis outside 1..6 (the accessors then answer 1 and send nothing).
constexpr std::optional<std::uint16_t> AxisBase(int axis) {
  if (axis < 1 || axis > 6) return std::nullopt;
  return kAxisBases[static_cast<std::size_t>(axis - 1)];
}
constexpr std::optional<std::uint16_t> AxisRegister(int axis, std::uint16_t offset) {
  const auto base = AxisBase(axis);
  if (!base) return std::nullopt;
  return static_cast<std::uint16_t>(*base + offset);
}

// The columns of a LaserBlock.
enum class LaserColumn : std::uint8_t { kScaled = 0, kPlain1, kPlain2, kPlain3, kTenths };

struct LaserBlock {
  std::array<std::uint16_t, 5> registers;  // by LaserColumn
};

inline constexpr std::array<LaserBlock, 6> kLaserBlocks = {{
    {wire::kLaserBlockRegisters[0]},
    {wire::kLaserBlockRegisters[1]},
    {wire::kLaserBlockRegisters[2]},
    {wire::kLaserBlockRegisters[3]},
    {wire::kLaserBlockRegisters[4]},
    {wire::kLaserBlockRegisters[5]},
}};

// Any laser index other than 2..6 addresses laser 1; laser accessors never reject.
constexpr std::uint16_t LaserRegister(int laser, LaserColumn column) {
  const std::size_t block = laser >= 2 && laser <= 6 ? static_cast<std::size_t>(laser - 1) : 0;
  return kLaserBlocks[block].registers[static_cast<std::size_t>(column)];
}

// A set of scaled registers reached by index; an index outside it gives `rejectStatus`.
struct IndexedSet {
  int firstIndex;
  std::span<const std::uint16_t> registers;
  std::uint16_t rejectStatus;

  constexpr std::optional<std::uint16_t> Register(int index) const {
    if (index < firstIndex || index >= firstIndex + static_cast<int>(registers.size())) return std::nullopt;
    return registers[static_cast<std::size_t>(index - firstIndex)];
  }
};

using wire::kEvenSetRegisters;
using wire::kFiveSetRegisters;
using wire::kOddSetRegisters;
using wire::kThreeSetRegisters;

inline constexpr IndexedSet kFiveSet{1, kFiveSetRegisters, 1};     // indexes 1..5
inline constexpr IndexedSet kEvenSet{3, kEvenSetRegisters, 1};     // indexes 3..8
inline constexpr IndexedSet kOddSet{3, kOddSetRegisters, 1};       // indexes 3..8
inline constexpr IndexedSet kThreeSet{1, kThreeSetRegisters, 3};   // indexes 1..3

// The bit of the panel lock register that says the panel is locked.
inline constexpr std::uint32_t kHmiLockedBit = 1u << 14;

}  // namespace kx::params
