#include "params/controller_settings.h"

#include "params/accessors.h"
#include "params/register_map.h"
#include "wire/register_addresses.h"

namespace kx::params {

std::uint16_t SetServoDelay(RegisterPort& port, double value) {
  return WriteValue(port, wire::kRegServoDelay, rules::kScaled1000, value);
}

std::uint16_t GetServoDelay(RegisterPort& port, double& value) {
  return ReadValue(port, wire::kRegServoDelay, rules::kScaled1000, value);
}

std::uint16_t SetCardIp(RegisterPort& port, const std::array<std::uint8_t, 4>& address) {
  return port.Write(wire::kRegCardAddress, PackAddressWord(address));
}

std::uint16_t GetCardIp(RegisterPort& port, std::array<std::uint8_t, 4>& address) {
  std::uint32_t word = 0;
  if (port.Read(wire::kRegCardAddress, word) != 0) return 1;
  address = SplitAddressWord(word);
  return 0;
}

std::uint16_t HmiLock(RegisterPort& port) {
  std::uint32_t value = 0;
  if (const std::uint16_t status = port.Read(wire::kRegHmiLock, value); status != 0) return status;
  return (value & kHmiLockedBit) != 0 ? 0 : kHmiNotLocked;
}

std::uint16_t HmiUnlock(RegisterPort& port) {
  std::uint32_t value = 0;
  return port.Read(wire::kRegHmiUnlock, value);
}

}  // namespace kx::params
