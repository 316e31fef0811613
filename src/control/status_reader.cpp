#include "control/status_reader.h"

#include <array>

#include "link/register_access.h"
#include "wire/control_commands.h"
#include "wire/packing.h"

namespace kx::control {

std::uint32_t StatusReader::GetMachineStatus(MachineStatus& status) {
  std::uint32_t word = 0;
  if (link::RegisterAccess(link_).ReadRegister(wire::kRegMachineStatus, word) != 0) return 1;
  status = DecodeMachineStatus(word);
  return 0;
}

std::uint32_t StatusReader::IsMove(std::uint32_t& moving) {
  MachineStatus status;
  if (GetMachineStatus(status) != 0) return 1;
  moving = status.flags[0];
  return 0;
}

std::uint32_t StatusReader::GetAxisPosition(std::uint16_t axis, double& millimetres) {
  if (axis < 1 || axis > wire::kAxisPositionRegisters.size()) return 1;
  std::uint32_t value = 0;
  if (link::RegisterAccess(link_).ReadRegister(wire::kAxisPositionRegisters[axis - 1], value) != 0) return 1;
  // The cast to signed has to come before the scaling: 0xFFFFFC18 is -1000 and gives -1 mm, not
  // some four million.
  millimetres = static_cast<std::int32_t>(value) * 0.001;
  return 0;
}

std::uint32_t StatusReader::ReadRunInfo(RunInfo& info) {
  // The reply tells whether the controller took the request; the send status adds nothing.
  (void)link_.SendClear(wire::kRunInfoRequest);
  std::array<std::uint8_t, wire::kRunInfoReplyLength> reply{};
  if (link_.ReadFixedReply(reply) != 0) return 1;
  if (!wire::IsReplyTo<wire::CommandId::kRunInfo>(reply)) return 1;
  if (!wire::AreDataBytes(std::span(reply).subspan(2))) return 1;
  RunInfo out;
  for (std::size_t i = 0; i < out.positions.size(); ++i)
    out.positions[i] = static_cast<std::int32_t>(wire::UnpackValue(&reply[2 + 5 * i])) * 0.001;
  out.flags = DecodeRunInfoFlags(wire::UnpackValue(&reply[17]));
  info = out;
  return 0;
}

std::uint32_t StatusReader::GetWarning(std::uint32_t& word) {
  link::WideValue wide{};
  if (link::RegisterAccess(link_).ReadPackedPair(wire::kRegWarning, wide) != 0) return 1;
  word = wire::UnpackValue(&wide[0]);
  return 0;
}

}  // namespace kx::control
