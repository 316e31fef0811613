// The position point: two registers in thousandths of a millimetre, written rounded to
// the nearest integer rather than truncated.
#pragma once

#include <cstdint>

#include "params/register_rules.h"

namespace kx::params {

namespace reg {
inline constexpr std::uint16_t kPositionPointX = 0x224;
inline constexpr std::uint16_t kPositionPointY = 0x234;
}  // namespace reg

namespace rules {
// x1000 to the nearest integer on write (halves away from zero), x0.001 on read.
extern const RegisterRule kRounded1000;
}  // namespace rules

}  // namespace kx::params
