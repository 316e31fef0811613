// The controller's clock: wide register 0, BCD date and time to the minute.
#pragma once

#include <cstdint>

#include "link/link.h"
#include "wire/control_commands.h"

namespace kx::control {

// The controller carries two year digits; the library reads them back as 2000 + digits.
inline constexpr std::uint16_t kCenturyBase = 2000;

// Host values held to what the clock can carry. A year of the century the clock is
// read back in (2000 to 2099) keeps its two digits, so that what KX_GetSystemTime hands
// back is the year that was set; any other year above 99 becomes 99.
wire::ClockFields ClampClock(std::uint16_t year, std::uint16_t month, std::uint16_t day, std::uint16_t hour,
                             std::uint16_t minute);

class ControllerClock {
 public:
  explicit ControllerClock(link::Link& link) : link_(link) {}

  // The wide write's send status.
  std::uint32_t Set(std::uint16_t year, std::uint16_t month, std::uint16_t day, std::uint16_t hour,
                    std::uint16_t minute);
  // 0 with the year as 2000 + its two digits; 1 when the read fails.
  std::uint32_t Get(wire::ClockFields& fields);

 private:
  link::Link& link_;
};

}  // namespace kx::control
