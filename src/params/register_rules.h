// How one parameter travels between the host's units and one 32-bit register. Each rule
// is an encode/decode pair; the register map and the record tables name the rule.
#pragma once

#include <array>
#include <cstdint>

namespace kx::params {

// Truncates toward zero into a signed 32-bit integer; a value outside that range, or
// not a number, becomes 0x80000000 (INT32_MIN).
std::int32_t ToInt32(double value);

struct RegisterRule {
  const char* name;
  // Host value to register value.
  std::uint32_t (*encode)(double host);
  // Register value (taken as signed 32-bit) to host value.
  double (*decode)(std::uint32_t raw);
};

namespace rules {
extern const RegisterRule kScaled1000;      // x1000 on write, x0.001 on read
extern const RegisterRule kScaled1000000;   // x1000000 on write, x0.000001 on read
extern const RegisterRule kTenthsDivided;   // x10 on write, /10.0 on read (register 0x00B)
extern const RegisterRule kTenthsScaled;    // x10 on write, x0.1 on read (laser tenths)
extern const RegisterRule kMagnitude1000;   // |v| x1000 on write, x0.001 on read
extern const RegisterRule kPlain;           // integer unchanged both ways
extern const RegisterRule kIntegerAsReal;   // double truncated on write, integer as double on read
extern const RegisterRule kClamped0To5;     // clamped into 0..5 both ways
extern const RegisterRule kSelector;        // 0, 1, 2 <-> 0, 0x1155, 0xAA55
extern const RegisterRule kLow8;            // the low 8 bits, read only
}  // namespace rules

// The address word of register 0x110: a.b.c.d as (a << 24) | (b << 16) | (c << 8) | d.
std::uint32_t PackAddressWord(const std::array<std::uint8_t, 4>& bytes);
std::array<std::uint8_t, 4> SplitAddressWord(std::uint32_t word);

}  // namespace kx::params
