// The register commands the simulator received, each with its sub-command, decoded from
// the clear bytes of its frames; and a fixture that starts the simulator for a model.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "support/sim_session.h"
#include "wire/packing.h"
#include "wire/register_commands.h"

namespace kx::records::test {

using wire::RegisterOp;

struct Op {
  RegisterOp op;
  std::uint16_t address;
  std::uint32_t value;  // the value written; 0 for a read
  bool operator==(const Op&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Op& o) {
  return os << "DA " << std::hex << static_cast<int>(o.op) << " 0x" << o.address << " = 0x" << o.value << std::dec;
}

inline Op Read(std::uint16_t address) { return {RegisterOp::kRead, address, 0}; }
inline Op Write(std::uint16_t address, std::uint32_t value) { return {RegisterOp::kWrite, address, value}; }
inline Op ReadWide(std::uint16_t address) { return {RegisterOp::kReadWide, address, 0}; }
inline Op ReadExt(std::uint16_t address) { return {RegisterOp::kReadExtended, address, 0}; }
inline Op WriteExt(std::uint16_t address, std::uint32_t value) { return {RegisterOp::kWriteExtended, address, value}; }

inline std::vector<Op> Ops(const std::vector<sim::ReceivedFrame>& frames) {
  std::vector<Op> ops;
  for (const auto& f : frames) {
    const auto& c = f.clear;
    if (c.size() < 4 || c[0] != wire::kRegisterFamily) continue;
    const auto op = static_cast<RegisterOp>(c[1]);
    const bool carriesValue = op == RegisterOp::kWrite || op == RegisterOp::kWriteExtended;
    ops.push_back({op, wire::Unpack14(c[2], c[3]), carriesValue && c.size() >= 9 ? wire::UnpackValue(&c[4]) : 0});
  }
  return ops;
}

class Session : public kx::test::SimSession {
 protected:
  void Start(const std::string& model = "M3") {
    sim::SimOptions options;
    options.model = model;
    ASSERT_EQ(StartSim(options), 0u) << model;
    Sim().ClearFrames();
  }
  std::vector<Op> Sent() { return Ops(Sim().Frames()); }
  // From the n-th frame on, every frame is refused: writes report 2, reads 1.
  void RefuseAfter(int frames) {
    sim::Faults faults;
    faults.refuseAfterFrames = frames;
    Sim().SetFaults(faults);
  }
};

}  // namespace kx::records::test
