// The units of the job command set's arguments: what the integer carried means, and the
// one conversion of each unit from the host's number to that integer and back. The
// composer converts through an argument's unit, the job file reader reads back through it.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <optional>
#include <type_traits>

namespace kx::wire {

// What the integer carried means, and how the host's number became it.
enum class JobUnit : std::uint8_t {
  kRaw,              // carried unchanged: indexes, counts, codes, colours, delays in ticks
  kMicronNearest,    // millimetres -> micrometres, halves away from zero
  kMicronTruncated,  // millimetres -> micrometres, toward zero
  kMicronDelta,      // a difference of nearest micrometre positions, carried unchanged
  kPower,            // trunc(p * 0.01 * 16383), low 14 bits: out-of-range percentages wrap
  kPowerClamped,     // as kPower, the fraction clamped to 0..1 first
  kSpeed,            // trunc(v * 1000)
  kLaserDelay,       // trunc(clamp(t, 0, 30000) * 1000)
  kLaserDelay2,      // trunc(t * 1000), no clamp
  kInterval,         // max(1, trunc(min(v, 40) * 1000000))
  kLengthMm,         // whole millimetres of line length, toward zero
  kRegister,         // a register number
  kText,             // four characters
};

// Units whose host value is already the whole number carried (no conversion).
constexpr bool IsWholeUnit(JobUnit unit) {
  return unit == JobUnit::kRaw || unit == JobUnit::kMicronDelta || unit == JobUnit::kRegister ||
         unit == JobUnit::kText;
}

// ---- One conversion per unit, host number -> carried integer ---------------------------

// Toward zero, saturated to 32 bits; not-a-number gives 0. (A plain cast of an out-of-range
// double is undefined.)
constexpr std::int32_t TruncToInt32(double v) {
  // The composer converts every coordinate, so the common case is one integer comparison:
  // the magnitude's bits order like the magnitudes, and not-a-number's lie above them all.
  constexpr std::uint64_t kMagnitude = 0x7FFF'FFFF'FFFF'FFFFULL;
  if ((std::bit_cast<std::uint64_t>(v) & kMagnitude) < std::bit_cast<std::uint64_t>(2147483648.0))
    return static_cast<std::int32_t>(v);
  if (v > 0) return std::numeric_limits<std::int32_t>::max();
  if (v < 0) return std::numeric_limits<std::int32_t>::min();
  return 0;
}

// A whole unit given a fractional number: toward zero, saturated to 64 bits, not-a-number 0.
constexpr std::int64_t TruncToInt64(double v) {
  if (!(v == v)) return 0;
  if (v >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
  if (v <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(v);
}

// Millimetres to micrometres, halves away from zero: v*1000 + 0.5*sign(v), truncated
// (adding +0.5 to 0 changes nothing once truncated). The half takes v's sign bit, which
// gives -0.5 for -0.0 and so 0 all the same.
constexpr std::int32_t MicronsNearest(double mm) {
  const double v = mm * 1000.0;
  constexpr std::uint64_t kSign = 0x8000'0000'0000'0000ULL;
  const double half = std::bit_cast<double>(std::bit_cast<std::uint64_t>(0.5) | (std::bit_cast<std::uint64_t>(v) & kSign));
  return TruncToInt32(v + half);
}

// Millimetres to micrometres, toward zero.
constexpr std::int32_t MicronsTruncated(double mm) { return TruncToInt32(mm * 1000.0); }

// A percentage as the 14-bit power code; out-of-range percentages wrap.
constexpr std::uint32_t PowerCode(double percent) {
  return static_cast<std::uint32_t>(TruncToInt32(percent * 0.01 * 16383.0)) & 0x3FFF;
}

// As PowerCode, the fraction clamped to 0..1 first (the extended layer powers).
constexpr std::uint32_t PowerCodeClamped(double percent) {
  double f = percent * 0.01;
  if (!(f >= 0.0)) f = 0.0;  // also not-a-number
  if (f > 1.0) f = 1.0;
  return static_cast<std::uint32_t>(TruncToInt32(f * 16383.0));
}

constexpr std::int32_t SpeedCode(double speed) { return TruncToInt32(speed * 1000.0); }

// First-laser on/off delays: clamped to 0..30000 first.
constexpr std::int32_t LaserDelayCode(double delay) {
  double t = delay;
  if (!(t >= 0.0)) t = 0.0;
  if (t > 30000.0) t = 30000.0;
  return TruncToInt32(t * 1000.0);
}

// Second-laser on/off delays: not clamped.
constexpr std::int32_t LaserDelay2Code(double delay) { return TruncToInt32(delay * 1000.0); }

// An interval of 0 or less, or not a number, is not written at all; the caller asks first.
constexpr bool IsWrittenInterval(double interval) { return interval > 0.0; }

// The interval's code: at most 40, at least the code 1.
constexpr std::int32_t IntervalCode(double interval) {
  const std::int32_t v = TruncToInt32(std::min(interval, 40.0) * 1000000.0);
  return v < 1 ? 1 : v;
}

// None for an interval that is not written.
constexpr std::optional<std::int32_t> LaserIntervalCode(double interval) {
  if (!IsWrittenInterval(interval)) return std::nullopt;
  return IntervalCode(interval);
}

// A line length in millimetres as whole millimetres.
constexpr std::int32_t WholeMillimetres(double mm) { return TruncToInt32(mm); }

// The host's number of an argument of `Unit` as the integer carried, chosen while
// compiling. A converting unit takes a floating-point number, a whole unit an integer: a
// value already converted cannot be converted twice.
template <JobUnit Unit, typename Host>
constexpr std::int64_t ToCarried(Host host) {
  static_assert(std::is_arithmetic_v<Host>);
  if constexpr (IsWholeUnit(Unit)) {
    static_assert(std::is_integral_v<Host>, "a whole unit carries an integer as it is");
    return static_cast<std::int64_t>(host);
  } else {
    static_assert(std::is_floating_point_v<Host>, "a converting unit takes the host's number");
    const double v = static_cast<double>(host);
    if constexpr (Unit == JobUnit::kMicronNearest) return MicronsNearest(v);
    else if constexpr (Unit == JobUnit::kMicronTruncated) return MicronsTruncated(v);
    else if constexpr (Unit == JobUnit::kPower) return PowerCode(v);
    else if constexpr (Unit == JobUnit::kPowerClamped) return PowerCodeClamped(v);
    else if constexpr (Unit == JobUnit::kSpeed) return SpeedCode(v);
    else if constexpr (Unit == JobUnit::kLaserDelay) return LaserDelayCode(v);
    else if constexpr (Unit == JobUnit::kLaserDelay2) return LaserDelay2Code(v);
    else if constexpr (Unit == JobUnit::kInterval) return IntervalCode(v);
    else {
      static_assert(Unit == JobUnit::kLengthMm, "every converting unit has its conversion");
      return WholeMillimetres(v);
    }
  }
}

// As above for a unit known only at run time. An integer given to a converting unit is
// taken as that number; a fractional number given to a whole unit is cut toward zero.
template <typename Host>
constexpr std::int64_t ToCarried(JobUnit unit, Host host) {
  static_assert(std::is_arithmetic_v<Host>);
  if (IsWholeUnit(unit)) {
    if constexpr (std::is_integral_v<Host>) return static_cast<std::int64_t>(host);
    else return TruncToInt64(static_cast<double>(host));
  }
  const double v = static_cast<double>(host);
  switch (unit) {
    case JobUnit::kMicronNearest: return ToCarried<JobUnit::kMicronNearest>(v);
    case JobUnit::kMicronTruncated: return ToCarried<JobUnit::kMicronTruncated>(v);
    case JobUnit::kPower: return ToCarried<JobUnit::kPower>(v);
    case JobUnit::kPowerClamped: return ToCarried<JobUnit::kPowerClamped>(v);
    case JobUnit::kSpeed: return ToCarried<JobUnit::kSpeed>(v);
    case JobUnit::kLaserDelay: return ToCarried<JobUnit::kLaserDelay>(v);
    case JobUnit::kLaserDelay2: return ToCarried<JobUnit::kLaserDelay2>(v);
    case JobUnit::kInterval: return ToCarried<JobUnit::kInterval>(v);
    case JobUnit::kLengthMm: return ToCarried<JobUnit::kLengthMm>(v);
    case JobUnit::kRaw:
    case JobUnit::kMicronDelta:
    case JobUnit::kRegister:
    case JobUnit::kText: break;
  }
  return 0;
}

// ---- Carried integer -> the host's number, as the job file reader reports it -------------

// Micrometres and the thousandths of speeds and delays back in the host's units, powers as
// percentages; whole units as they are. Written as the division the reader has always
// done, so every value reads back bit for bit the same.
template <JobUnit Unit>
constexpr double ToHost(std::int64_t carried) {
  const double c = static_cast<double>(carried);
  if constexpr (Unit == JobUnit::kMicronNearest || Unit == JobUnit::kMicronTruncated ||
                Unit == JobUnit::kMicronDelta || Unit == JobUnit::kSpeed || Unit == JobUnit::kLaserDelay ||
                Unit == JobUnit::kLaserDelay2)
    return c / 1000.0;
  else if constexpr (Unit == JobUnit::kPower || Unit == JobUnit::kPowerClamped)
    return c * 100.0 / 16383.0;
  else if constexpr (Unit == JobUnit::kInterval)
    return c / 1000000.0;
  else
    return c;  // whole units, and whole millimetres
}

constexpr double ToHost(JobUnit unit, std::int64_t carried) {
  switch (unit) {
    case JobUnit::kMicronNearest: return ToHost<JobUnit::kMicronNearest>(carried);
    case JobUnit::kMicronTruncated: return ToHost<JobUnit::kMicronTruncated>(carried);
    case JobUnit::kMicronDelta: return ToHost<JobUnit::kMicronDelta>(carried);
    case JobUnit::kPower: return ToHost<JobUnit::kPower>(carried);
    case JobUnit::kPowerClamped: return ToHost<JobUnit::kPowerClamped>(carried);
    case JobUnit::kSpeed: return ToHost<JobUnit::kSpeed>(carried);
    case JobUnit::kLaserDelay: return ToHost<JobUnit::kLaserDelay>(carried);
    case JobUnit::kLaserDelay2: return ToHost<JobUnit::kLaserDelay2>(carried);
    case JobUnit::kInterval: return ToHost<JobUnit::kInterval>(carried);
    case JobUnit::kLengthMm: return ToHost<JobUnit::kLengthMm>(carried);
    case JobUnit::kRaw:
    case JobUnit::kRegister:
    case JobUnit::kText: break;
  }
  return ToHost<JobUnit::kRaw>(carried);
}

}  // namespace kx::wire
