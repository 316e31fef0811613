// The link scrambler as a table, for the sinks that scramble every byte of a job.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "wire/scramble.h"

namespace kx::composer {

inline constexpr auto kScrambled = [] {
  std::array<std::uint8_t, 256> table{};
  for (unsigned b = 0; b < 256; ++b) table[b] = wire::ScrambleByte(static_cast<std::uint8_t>(b));
  return table;
}();

inline void AppendScrambled(std::uint8_t* out, std::span<const std::uint8_t> clear) {
  for (const auto b : clear) *out++ = kScrambled[b];
}

}  // namespace kx::composer
