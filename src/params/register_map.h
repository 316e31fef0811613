// Address maps of the parameter registers: the per-axis blocks, the laser blocks, the
// indexed register sets and the single registers the exported functions name.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace kx::params {

// Per-axis registers live at AxisBase(axis) + offset, axes 1..6.
inline constexpr std::array<std::uint16_t, 6> kAxisBases = {0x020, 0x030, 0x040, 0x050, 0x080, 0x090};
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
    {{0x011, 0x012, 0x013, 0x01A, 0x01B}},
    {{0x017, 0x018, 0x019, 0x01C, 0x01D}},
    {{0x065, 0x063, 0x064, 0x066, 0x067}},
    {{0x06A, 0x068, 0x069, 0x06B, 0x06C}},
    {{0x06F, 0x06D, 0x06E, 0x070, 0x071}},
    {{0x074, 0x072, 0x073, 0x075, 0x076}},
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

inline constexpr std::uint16_t kFiveSetRegisters[] = {0x01E, 0x077, 0x078, 0x079, 0x07A};
inline constexpr std::uint16_t kEvenSetRegisters[] = {0x140, 0x142, 0x144, 0x146, 0x148, 0x14A};
inline constexpr std::uint16_t kOddSetRegisters[] = {0x141, 0x143, 0x145, 0x147, 0x149, 0x14B};
inline constexpr std::uint16_t kThreeSetRegisters[] = {0x115, 0x116, 0x12D};

inline constexpr IndexedSet kFiveSet{1, kFiveSetRegisters, 1};     // indexes 1..5
inline constexpr IndexedSet kEvenSet{3, kEvenSetRegisters, 1};     // indexes 3..8
inline constexpr IndexedSet kOddSet{3, kOddSetRegisters, 1};       // indexes 3..8
inline constexpr IndexedSet kThreeSet{1, kThreeSetRegisters, 3};   // indexes 1..3

// Single registers named by the exported functions.
namespace reg {
inline constexpr std::uint16_t kParametersTakenA = 0x107;  // rewriting 0x107 then 0x10B makes the
inline constexpr std::uint16_t kParametersTakenB = 0x10B;  // controller take its parameters
inline constexpr std::uint16_t kCardAddress = 0x110;
inline constexpr std::uint16_t kServoDelay = 0x133;
inline constexpr std::uint16_t kHmiLock = 0x20B;
inline constexpr std::uint16_t kHmiUnlock = 0x20C;
inline constexpr std::uint32_t kHmiLockedBit = 1u << 14;
}  // namespace reg

}  // namespace kx::params
