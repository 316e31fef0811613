// The register commands the counters and logs need beyond the plain read and write: the
// two-value (wide) read of a log entry and the extended pair of the stream models.
#pragma once

#include <cstdint>

#include "params/register_port.h"

namespace kx::link {
class Link;
}

namespace kx::params {

class ControllerPort : public RegisterPort {
 public:
  // 0 with both values of a wide register, or 1; the values are then untouched.
  virtual std::uint16_t ReadPair(std::uint16_t address, std::uint32_t& first, std::uint32_t& second) = 0;
  // The stream models' read (DA 08): 0 with the value, or 1.
  virtual std::uint16_t ReadExtended(std::uint16_t address, std::uint32_t& value) = 0;
  // The stream models' write (DA 09): 0 when sent, else 1.
  virtual std::uint16_t WriteExtended(std::uint16_t address, std::uint32_t value) = 0;
};

class LinkControllerPort final : public ControllerPort {
 public:
  explicit LinkControllerPort(link::Link& link) : link_(link), plain_(link) {}
  std::uint16_t Read(std::uint16_t address, std::uint32_t& value) override { return plain_.Read(address, value); }
  std::uint16_t Write(std::uint16_t address, std::uint32_t value) override { return plain_.Write(address, value); }
  std::uint16_t ReadPair(std::uint16_t address, std::uint32_t& first, std::uint32_t& second) override;
  std::uint16_t ReadExtended(std::uint16_t address, std::uint32_t& value) override;
  std::uint16_t WriteExtended(std::uint16_t address, std::uint32_t value) override;

 private:
  link::Link& link_;
  LinkRegisterPort plain_;
};

}  // namespace kx::params
