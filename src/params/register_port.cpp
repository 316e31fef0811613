/*
 * Forwards single register reads and writes to the link through a RegisterAccess made for each
 * call, narrowing its status to 16 bits.
 */
#include "params/register_port.h"

#include "link/register_access.h"

namespace kx::params {

std::uint16_t LinkRegisterPort::Read(std::uint16_t address, std::uint32_t& value) {
  // A local receives the read, so a failure leaves the caller's value alone.
  std::uint32_t read = 0;
  const std::uint32_t status = link::RegisterAccess(link_).ReadRegister(address, read);
  if (status != 0) return static_cast<std::uint16_t>(status);
  value = read;
  return 0;
}

std::uint16_t LinkRegisterPort::Write(std::uint16_t address, std::uint32_t value) {
  return static_cast<std::uint16_t>(link::RegisterAccess(link_).WriteRegister(address, value));
}

}  // namespace kx::params
