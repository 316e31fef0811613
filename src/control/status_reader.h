// Read-only views of the controller's state: status bits, axis positions, run
// information and the warning word.
#pragma once

#include <cstdint>

#include "control/records.h"
#include "link/link.h"

namespace kx::control {

class StatusReader {
 public:
  explicit StatusReader(link::Link& link) : link_(link) {}

  // Register 0x200. 0 with the six flags; 1 on a failed read.
  std::uint32_t GetMachineStatus(MachineStatus& status);
  // 0 with the moving flag; 1 on a failed read.
  std::uint32_t IsMove(std::uint32_t& moving);
  // Axis 1 to 8, millimetres. 1 for another axis (nothing sent) or a failed read.
  std::uint32_t GetAxisPosition(std::uint16_t axis, double& millimetres);
  // DA 05 00 00 and its 22-byte reply. 0, or 1 when no valid reply came.
  std::uint32_t ReadRunInfo(RunInfo& info);
  // First value of wide register 0x00C. 0, or 1 when the read fails.
  std::uint32_t GetWarning(std::uint32_t& word);

 private:
  link::Link& link_;
};

}  // namespace kx::control
