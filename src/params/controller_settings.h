// Single-register settings the host reaches directly: the servo delay, the controller's
// own network address and the lock of its panel.
#pragma once

#include <array>
#include <cstdint>

#include "params/register_port.h"

namespace kx::params {

// Register 0x133, scaled x1000. The write's status.
std::uint16_t SetServoDelay(RegisterPort& port, double value);
// 0 and the value, or the read's status.
std::uint16_t GetServoDelay(RegisterPort& port, double& value);

// Register 0x110 as the address word a.b.c.d. The write's status.
std::uint16_t SetCardIp(RegisterPort& port, const std::array<std::uint8_t, 4>& address);
// 0 and the four bytes, high byte first; 1 when the read fails.
std::uint16_t GetCardIp(RegisterPort& port, std::array<std::uint8_t, 4>& address);

// Reads 0x20B: the read's status when it fails; 0 when bit 14 is set; 2 when it is clear.
inline constexpr std::uint16_t kHmiNotLocked = 2;
std::uint16_t HmiLock(RegisterPort& port);
// Reads 0x20C (the reading is what unlocks): the read's status.
std::uint16_t HmiUnlock(RegisterPort& port);

}  // namespace kx::params
