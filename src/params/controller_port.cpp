#include "params/controller_port.h"

#include "link/register_access.h"
#include "wire/param_records.h"

namespace kx::params {

std::uint16_t LinkControllerPort::ReadPair(std::uint16_t address, std::uint32_t& first, std::uint32_t& second) {
  link::WideValue wide{};
  if (link::RegisterAccess(link_).ReadPackedPair(address, wide) != 0) return 1;
  const wire::LogRecord pair = wire::LogRecordFromBytes(wide);
  first = pair.w1;
  second = pair.w2;
  return 0;
}

std::uint16_t LinkControllerPort::ReadExtended(std::uint16_t address, std::uint32_t& value) {
  // The command fills a local, so a failed read leaves the caller's `value` as it was.
  std::uint32_t read = 0;
  if (link::RegisterAccess(link_).ReadRegisterExtended(address, read) != 0) return 1;
  value = read;
  return 0;
}

std::uint16_t LinkControllerPort::WriteExtended(std::uint16_t address, std::uint32_t value) {
  return link::RegisterAccess(link_).WriteRegisterExtended(address, value) == 0 ? 0 : 1;
}

}  // namespace kx::params
