// Host numbers to the integers the controller takes.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace kx::control {

// value × 1000 truncated toward zero (millimetres to micrometres, a speed to its
// thousandths). Values beyond the signed 32-bit range saturate and NaN gives 0, so that
// no host value is turned into a wild one by an undefined conversion.
inline std::int32_t TruncatedThousandths(double value) {
  const double scaled = value * 1000.0;
  if (std::isnan(scaled)) return 0;
  if (scaled >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  if (scaled <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(std::trunc(scaled));
}

// Percent to 0..16383 as trunc(p · 0.01 · 16383). The percentage is held to 0..100
// first: the 14-bit field would otherwise turn 120 % into 20 % and -1 % into 99 %.
inline std::uint32_t PowerUnits(double percent) {
  if (std::isnan(percent) || percent <= 0.0) return 0;
  if (percent >= 100.0) percent = 100.0;
  return static_cast<std::uint32_t>(std::trunc(percent * 0.01 * 16383.0));
}

}  // namespace kx::control
