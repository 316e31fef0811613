// The register reads and writes the simulator received, decoded from its frames.
#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

#include "simulator.h"
#include "wire/packing.h"
#include "wire/register_commands.h"

namespace kx::params::test {

// Turns the simulator's received frames into a list of register reads and writes that tests can
// compare with an expected sequence. RegisterOps keeps the order of arrival and drops other
// traffic, while R and W build the expected entries. A read has value 0 on both sides, so the
// defaulted equality works for both kinds.
struct RegOp {
  bool write;
  std::uint16_t address;
  std::uint32_t value;  // written value; 0 for a read
  bool operator==(const RegOp&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const RegOp& op) {
  return os << (op.write ? "W " : "R ") << std::hex << "0x" << op.address << " = 0x" << op.value << std::dec;
}

inline RegOp R(std::uint16_t address) { return {false, address, 0}; }
inline RegOp W(std::uint16_t address, std::uint32_t value) { return {true, address, value}; }

// Frames under four bytes or of another family are skipped, since the address sits in bytes 2 and
// 3. A write also needs nine bytes, because its value starts at byte 4; a shorter one yields no
// entry.
inline std::vector<RegOp> RegisterOps(const std::vector<sim::ReceivedFrame>& frames) {
  std::vector<RegOp> ops;
  for (const auto& f : frames) {
    const auto& c = f.clear;
    if (c.size() < 4 || c[0] != wire::kRegisterFamily) continue;
    const std::uint16_t address = wire::Unpack14(c[2], c[3]);
    if (c[1] == static_cast<std::uint8_t>(wire::RegisterOp::kRead)) ops.push_back(R(address));
    if (c[1] == static_cast<std::uint8_t>(wire::RegisterOp::kWrite) && c.size() >= 9)
      ops.push_back(W(address, wire::UnpackValue(&c[4])));
  }
  return ops;
}

}  // namespace kx::params::test
