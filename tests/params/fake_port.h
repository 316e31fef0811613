// An in-memory register file behind the RegisterPort seam, recording every access and
// failing from a chosen access on.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "params/register_port.h"

namespace kx::params::test {

struct Access {
  bool write;
  std::uint16_t address;
  std::uint32_t value;  // the value written, or the value read
  bool operator==(const Access&) const = default;
};

class FakePort final : public RegisterPort {
 public:
  std::uint16_t Read(std::uint16_t address, std::uint32_t& value) override {
    const std::uint32_t v = registers[address];
    log.push_back({false, address, v});
    if (Failing()) return readFailure;
    value = v;
    return 0;
  }
  std::uint16_t Write(std::uint16_t address, std::uint32_t value) override {
    log.push_back({true, address, value});
    if (Failing()) return writeFailure;
    registers[address] = value;
    return 0;
  }

  std::map<std::uint16_t, std::uint32_t> registers;
  std::vector<Access> log;
  long failFrom = -1;  // index of the first access that fails
  std::uint16_t readFailure = 1;
  std::uint16_t writeFailure = 2;

 private:
  bool Failing() const { return failFrom >= 0 && static_cast<long>(log.size()) > failFrom; }
};

}  // namespace kx::params::test
