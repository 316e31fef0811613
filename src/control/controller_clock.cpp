#include "control/controller_clock.h"

#include <algorithm>

#include "link/register_access.h"

namespace kx::control {

wire::ClockFields ClampClock(std::uint16_t year, std::uint16_t month, std::uint16_t day, std::uint16_t hour,
                             std::uint16_t minute) {
  wire::ClockFields f;
  // A full year loses its base, so kCenturyBase + 24 becomes 24, while a plain 24 passes
  // unchanged. Other years above 99 end up as 99 below.
  if (year >= kCenturyBase && year < kCenturyBase + 100) year = static_cast<std::uint16_t>(year - kCenturyBase);
  f.year = std::min<std::uint16_t>(year, 99);
  f.month = std::clamp<std::uint16_t>(month, 1, 12);
  f.day = std::clamp<std::uint16_t>(day, 1, 31);
  f.hour = std::min<std::uint16_t>(hour, 23);
  f.minute = std::min<std::uint16_t>(minute, 59);
  return f;
}

std::uint32_t ControllerClock::Set(std::uint16_t year, std::uint16_t month, std::uint16_t day, std::uint16_t hour,
                                   std::uint16_t minute) {
  const link::WideValue wide = wire::EncodeClock(ClampClock(year, month, day, hour, minute));
  return link::RegisterAccess(link_).WriteWide(wire::kRegClock, wide);
}

std::uint32_t ControllerClock::Get(wire::ClockFields& fields) {
  link::WideValue wide{};
  if (link::RegisterAccess(link_).ReadPackedPair(wire::kRegClock, wide) != 0) return 1;
  wire::ClockFields f = wire::DecodeClock(wide);
  f.year = static_cast<std::uint16_t>(f.year + kCenturyBase);
  fields = f;
  return 0;
}

}  // namespace kx::control
