// The status records handed to the host, and the status-word bits they are taken from.
#pragma once

#include <array>
#include <cstdint>

namespace kx::control {

// Bits of register 0x200, in the order of the record; bit 0 is the moving flag.
inline constexpr std::array<int, 6> kMachineStatusBits = {0, 1, 2, 9, 10, 15};

// Bits of the run-information status word, in the order of the record's flag bytes.
inline constexpr std::array<int, 8> kRunInfoFlagBits = {0, 1, 2, 15, 16, 24, 18, 20};
// The flag of bit 18 reads 0 while bit 20 is set.
inline constexpr int kRunInfoMaskedFlag = 6;
inline constexpr int kRunInfoMaskingBit = 20;

struct MachineStatus {
  std::array<std::uint32_t, kMachineStatusBits.size()> flags{};
  bool operator==(const MachineStatus&) const = default;
};

struct RunInfo {
  std::array<double, 3> positions{};  // millimetres
  std::array<std::uint8_t, kRunInfoFlagBits.size()> flags{};
  bool operator==(const RunInfo&) const = default;
};

constexpr bool Bit(std::uint32_t word, int bit) { return ((word >> bit) & 1u) != 0; }

constexpr MachineStatus DecodeMachineStatus(std::uint32_t word) {
  MachineStatus s;
  for (std::size_t i = 0; i < kMachineStatusBits.size(); ++i) s.flags[i] = Bit(word, kMachineStatusBits[i]) ? 1 : 0;
  return s;
}

constexpr std::array<std::uint8_t, kRunInfoFlagBits.size()> DecodeRunInfoFlags(std::uint32_t word) {
  std::array<std::uint8_t, kRunInfoFlagBits.size()> flags{};
  for (std::size_t i = 0; i < kRunInfoFlagBits.size(); ++i) flags[i] = Bit(word, kRunInfoFlagBits[i]) ? 1 : 0;
  if (Bit(word, kRunInfoMaskingBit)) flags[kRunInfoMaskedFlag] = 0;
  return flags;
}

}  // namespace kx::control
