// The position point: two registers (wire/register_addresses.h) in thousandths of a millimetre, written rounded to
// the nearest integer rather than truncated.
#pragma once

#include <cstdint>

#include "params/register_rules.h"

namespace kx::params {

namespace rules {
// x1000 to the nearest integer on write (halves away from zero), x0.001 on read.
extern const RegisterRule kRounded1000;
}  // namespace rules

}  // namespace kx::params
