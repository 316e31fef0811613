// Register commands (the DA family) and their replies, in clear bytes: the table's
// register rows, with the value forms the host gives them.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "wire/command_table.h"
#include "wire/register_addresses.h"
#include "wire/packing.h"

namespace kx::wire {

// The sub-commands of the register rows, for the code that dispatches on them.
enum class RegisterOp : std::uint8_t {
  kRead = LayoutOf(CommandId::kRegisterRead).head[1],
  kWrite = LayoutOf(CommandId::kRegisterWrite).head[1],  // also the sub-command of a read reply
  kReadSecond = LayoutOf(CommandId::kRegisterReadSecond).head[1],
  kReadWide = LayoutOf(CommandId::kRegisterReadWide).head[1],
  kReadExtended = LayoutOf(CommandId::kRegisterReadExtended).head[1],
  kWriteExtended = LayoutOf(CommandId::kRegisterWriteExtended).head[1],
  kWriteWide = LayoutOf(CommandId::kRegisterWriteWide).head[1],  // also the sub-command of a wide read reply
};

// The row of each register operation.
constexpr CommandId RegisterRow(RegisterOp op) {
  switch (op) {
    case RegisterOp::kRead: return CommandId::kRegisterRead;
    case RegisterOp::kWrite: return CommandId::kRegisterWrite;
    case RegisterOp::kReadSecond: return CommandId::kRegisterReadSecond;
    case RegisterOp::kReadWide: return CommandId::kRegisterReadWide;
    case RegisterOp::kReadExtended: return CommandId::kRegisterReadExtended;
    case RegisterOp::kWriteExtended: return CommandId::kRegisterWriteExtended;
    case RegisterOp::kWriteWide: return CommandId::kRegisterWriteWide;
  }
  return CommandId::kRegisterRead;
}

inline constexpr std::size_t kRegisterReadLength = LayoutOf(CommandId::kRegisterRead).length;
inline constexpr std::size_t kRegisterWriteLength = LayoutOf(CommandId::kRegisterWrite).length;
inline constexpr std::size_t kWideValueSize = ArgSize(CommandArg::kTen);

using RegisterRead = std::array<std::uint8_t, kRegisterReadLength>;
using RegisterWrite = std::array<std::uint8_t, kRegisterWriteLength>;

// `op` is one of the reads; they share one form, the address as Packed14.
constexpr RegisterRead BuildRegisterRead(RegisterOp op, std::uint16_t address) {
  switch (op) {
    case RegisterOp::kReadSecond: return BuildCommand<CommandId::kRegisterReadSecond>(address);
    case RegisterOp::kReadWide: return BuildCommand<CommandId::kRegisterReadWide>(address);
    case RegisterOp::kReadExtended: return BuildCommand<CommandId::kRegisterReadExtended>(address);
    default: return BuildCommand<CommandId::kRegisterRead>(address);
  }
}

// `op` is one of the writes. DA 01 / DA 09 carry the value twice; DA 10 carries ten bytes.
constexpr RegisterWrite BuildRegisterWriteRaw(RegisterOp op, std::uint16_t address, const std::uint8_t* ten) {
  const std::span<const std::uint8_t> value(ten, kWideValueSize);
  switch (op) {
    case RegisterOp::kWriteExtended: return BuildCommand<CommandId::kRegisterWriteExtended>(address, value);
    case RegisterOp::kWriteWide: return BuildCommand<CommandId::kRegisterWriteWide>(address, value);
    default: return BuildCommand<CommandId::kRegisterWrite>(address, value);
  }
}

constexpr RegisterWrite BuildRegisterWrite(RegisterOp op, std::uint16_t address, const Packed35& v) {
  std::uint8_t ten[10] = {v[0], v[1], v[2], v[3], v[4], v[0], v[1], v[2], v[3], v[4]};
  return BuildRegisterWriteRaw(op, address, ten);
}

// A reply header DA xx hi lo names this address.
constexpr bool ReplyNamesAddress(std::span<const std::uint8_t> reply, std::uint8_t first,
                                 std::uint8_t second, std::uint16_t address) {
  return reply.size() >= 4 && reply[0] == first && reply[1] == second &&
         Unpack14(reply[2], reply[3]) == address;
}

// A reply of this layout's head that names this address.
constexpr bool ReplyNamesAddress(std::span<const std::uint8_t> reply, const ReplyLayout& layout,
                                 std::uint16_t address) {
  return ReplyNamesAddress(reply, layout.head[0], layout.head[1], address);
}

}  // namespace kx::wire
