/*
 * Converts host doubles to 32-bit register words and back, and pairs an encoder with a decoder in
 * each rule object. Numeric encoders scale or adjust the value and go through ToInt32, so
 * fractions are cut off, not rounded. Most decoders take the word as signed before scaling it; the
 * selector and low-byte decoders work on the raw bits. The four-byte address word is packed and
 * split here too.
 */
#include "params/register_rules.h"

#include <algorithm>
#include <cmath>

namespace kx::params {
namespace {

constexpr std::uint32_t kInt32Min = 0x80000000u;

std::int32_t Signed(std::uint32_t raw) { return static_cast<std::int32_t>(raw); }
std::uint32_t Unsigned(std::int32_t v) { return static_cast<std::uint32_t>(v); }

std::uint32_t EncodeScaled(double v, double factor) { return Unsigned(ToInt32(v * factor)); }

std::uint32_t Times1000(double v) { return EncodeScaled(v, 1000.0); }
std::uint32_t Times1000000(double v) { return EncodeScaled(v, 1000000.0); }
std::uint32_t Times10(double v) { return EncodeScaled(v, 10.0); }
// The sign is lost for good: -2.5 is written as 2500 and reads back as 2.5.
std::uint32_t Magnitude1000(double v) { return EncodeScaled(std::fabs(v), 1000.0); }
std::uint32_t Truncated(double v) { return Unsigned(ToInt32(v)); }
// Not-a-number and values beyond 32 bits arrive from ToInt32 as INT32_MIN and so end at 0.
std::uint32_t Clamp5(double v) { return Unsigned(std::clamp(ToInt32(v), 0, 5)); }

// The two tenths reads differ in the last bit of a double: division for 0x00B,
// multiplication for the laser registers.
double Milli(std::uint32_t raw) { return static_cast<double>(Signed(raw)) * 0.001; }
double Micro(std::uint32_t raw) { return static_cast<double>(Signed(raw)) * 0.000001; }
double DividedBy10(std::uint32_t raw) { return static_cast<double>(Signed(raw)) / 10.0; }
double TimesTenth(std::uint32_t raw) { return static_cast<double>(Signed(raw)) * 0.1; }
double AsInteger(std::uint32_t raw) { return static_cast<double>(Signed(raw)); }
double Clamped5(std::uint32_t raw) { return static_cast<double>(std::clamp(Signed(raw), 0, 5)); }

struct SelectorCode {
  std::int32_t host;
  std::uint32_t raw;
};
constexpr SelectorCode kSelectorCodes[] = {{0, 0}, {1, 0x1155}, {2, 0xAA55}};

// The match is exact: 1.5 or 3 finds no code and is sent as 0.
std::uint32_t EncodeSelector(double v) {
  for (const auto& code : kSelectorCodes)
    if (v == code.host) return code.raw;
  return 0;
}
// A word outside the table reads as 0, the same as the first selector.
double DecodeSelector(std::uint32_t raw) {
  for (const auto& code : kSelectorCodes)
    if (raw == code.raw) return code.host;
  return 0;
}

std::uint32_t EncodeLow8(double v) { return Truncated(v) & 0xFF; }
double DecodeLow8(std::uint32_t raw) { return static_cast<double>(raw & 0xFF); }

}  // namespace

// The bounds are exclusive and sit one beyond the integer range, so 2147483647.9 still truncates
// to INT32_MAX. Not-a-number fails both comparisons and takes the INT32_MIN exit.
std::int32_t ToInt32(double value) {
  // Compared as doubles before converting: converting an out-of-range double is undefined.
  if (!(value > -2147483649.0 && value < 2147483648.0)) return Signed(kInt32Min);
  return static_cast<std::int32_t>(value);
}

namespace rules {
const RegisterRule kScaled1000{"scaled x1000", Times1000, Milli};
const RegisterRule kScaled1000000{"scaled x1000000", Times1000000, Micro};
const RegisterRule kTenthsDivided{"scaled x10, read /10", Times10, DividedBy10};
const RegisterRule kTenthsScaled{"scaled x10, read x0.1", Times10, TimesTenth};
const RegisterRule kMagnitude1000{"scaled x1000 with magnitude", Magnitude1000, Milli};
const RegisterRule kPlain{"plain", Truncated, AsInteger};
const RegisterRule kIntegerAsReal{"integer held as real", Truncated, AsInteger};
const RegisterRule kClamped0To5{"clamped 0..5", Clamp5, Clamped5};
const RegisterRule kSelector{"encoded selector", EncodeSelector, DecodeSelector};
const RegisterRule kLow8{"low 8 bits", EncodeLow8, DecodeLow8};
}  // namespace rules

// The first byte is the most significant: {1, 2, 3, 4} gives 0x01020304. Bytes are widened to
// unsigned first, because they would otherwise promote to signed int and a shift by 24 could reach
// the sign bit.
std::uint32_t PackAddressWord(const std::array<std::uint8_t, 4>& b) {
  return (static_cast<std::uint32_t>(b[0]) << 24) | (static_cast<std::uint32_t>(b[1]) << 16) |
         (static_cast<std::uint32_t>(b[2]) << 8) | b[3];
}

std::array<std::uint8_t, 4> SplitAddressWord(std::uint32_t w) {
  return {static_cast<std::uint8_t>(w >> 24), static_cast<std::uint8_t>(w >> 16), static_cast<std::uint8_t>(w >> 8),
          static_cast<std::uint8_t>(w)};
}

}  // namespace kx::params
