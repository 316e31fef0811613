// The seam between the parameter code and the controller: one register read and one
// register write. The link implements it for real; tests implement it in memory.
#pragma once

#include <cstdint>

namespace kx::link {
class Link;
}

namespace kx::params {

class RegisterPort {
 public:
  virtual ~RegisterPort() = default;
  // 0 with the value, or the read's failure status (1); the value is then untouched.
  virtual std::uint16_t Read(std::uint16_t address, std::uint32_t& value) = 0;
  // The write's status (the send path's 0, 1, 2 or 4).
  virtual std::uint16_t Write(std::uint16_t address, std::uint32_t value) = 0;
};

// Register access over a link.
class LinkRegisterPort final : public RegisterPort {
 public:
  explicit LinkRegisterPort(link::Link& link) : link_(link) {}
  std::uint16_t Read(std::uint16_t address, std::uint32_t& value) override;
  std::uint16_t Write(std::uint16_t address, std::uint32_t value) override;

 private:
  link::Link& link_;
};

}  // namespace kx::params
