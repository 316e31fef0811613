// Register commands (the DA family) and their replies, in clear bytes.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "wire/packing.h"

namespace kx::wire {

inline constexpr std::uint8_t kRegisterFamily = 0xDA;

enum class RegisterOp : std::uint8_t {
  kRead = 0x00,
  kWrite = 0x01,          // also the sub-command of a read reply
  kReadSecond = 0x02,
  kReadWide = 0x06,
  kReadExtended = 0x08,
  kWriteExtended = 0x09,
  kWriteWide = 0x10,      // also the sub-command of a wide read reply
};

inline constexpr std::size_t kRegisterReadLength = 4;
inline constexpr std::size_t kRegisterWriteLength = 14;
inline constexpr std::size_t kRegisterReplyLength = 9;
inline constexpr std::size_t kRegisterWideReplyLength = 14;
inline constexpr std::size_t kWideValueSize = 10;

// Well-known registers of the link core.
inline constexpr std::uint16_t kRegBoardId = 0x2FE;
inline constexpr std::uint16_t kRegMainboardVersion = 0x2FF;

using RegisterRead = std::array<std::uint8_t, kRegisterReadLength>;
using RegisterWrite = std::array<std::uint8_t, kRegisterWriteLength>;

constexpr RegisterRead BuildRegisterRead(RegisterOp op, std::uint16_t address) {
  const auto a = Pack14(address);
  return {kRegisterFamily, static_cast<std::uint8_t>(op), a[0], a[1]};
}

// DA 01 / DA 09 carry the value twice; DA 10 carries ten bytes.
constexpr RegisterWrite BuildRegisterWriteRaw(RegisterOp op, std::uint16_t address,
                                              const std::uint8_t* ten) {
  const auto a = Pack14(address);
  RegisterWrite w{kRegisterFamily, static_cast<std::uint8_t>(op), a[0], a[1]};
  for (int i = 0; i < 10; ++i) w[4 + i] = ten[i];
  return w;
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

}  // namespace kx::wire
