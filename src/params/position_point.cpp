#include "params/position_point.h"

#include <cmath>

namespace kx::params {
namespace {

std::uint32_t RoundedTimes1000(double v) {
  const double scaled = v * 1000.0;
  // Half of the sign is added before truncation; 0 adds nothing.
  const double half = v > 0 ? 0.5 : v < 0 ? -0.5 : 0.0;
  return static_cast<std::uint32_t>(ToInt32(scaled + half));
}

double Milli(std::uint32_t raw) { return static_cast<double>(static_cast<std::int32_t>(raw)) * 0.001; }

}  // namespace

namespace rules {
const RegisterRule kRounded1000{"x1000 rounded", RoundedTimes1000, Milli};
}  // namespace rules

}  // namespace kx::params
