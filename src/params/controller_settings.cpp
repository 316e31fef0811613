/*
 * Maps each setting to accesses of one register through the port passed in and keeps no state
 * between calls. The delay goes through a scaling rule, the network address travels as one packed
 * word, and both lock calls work by reading alone.
 */
#include "params/controller_settings.h"

#include "params/accessors.h"

namespace kx::params {

std::uint16_t SetServoDelay(RegisterPort& port, double value) {
  return WriteValue(port, reg::kServoDelay, rules::kScaled1000, value);
}

std::uint16_t GetServoDelay(RegisterPort& port, double& value) {
  return ReadValue(port, reg::kServoDelay, rules::kScaled1000, value);
}

std::uint16_t SetCardIp(RegisterPort& port, const std::array<std::uint8_t, 4>& address) {
  return port.Write(reg::kCardAddress, PackAddressWord(address));
}

std::uint16_t GetCardIp(RegisterPort& port, std::array<std::uint8_t, 4>& address) {
  std::uint32_t word = 0;
  // The word is split only after a good read, so on failure `address` keeps its old bytes.
  if (port.Read(reg::kCardAddress, word) != 0) return 1;
  address = SplitAddressWord(word);
  return 0;
}

std::uint16_t HmiLock(RegisterPort& port) {
  std::uint32_t value = 0;
  if (const std::uint16_t status = port.Read(reg::kHmiLock, value); status != 0) return status;
  return (value & reg::kHmiLockedBit) != 0 ? 0 : kHmiNotLocked;
}

std::uint16_t HmiUnlock(RegisterPort& port) {
  std::uint32_t value = 0;
  return port.Read(reg::kHmiUnlock, value);
}

}  // namespace kx::params
