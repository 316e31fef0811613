// Register reads and writes (the DA family) with the checks made on every reply.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "link/link.h"
#include "wire/register_commands.h"

namespace kx::link {

using WideValue = std::array<std::uint8_t, wire::kWideValueSize>;
using RawValue = std::array<std::uint8_t, 5>;

class RegisterAccess {
 public:
  explicit RegisterAccess(Link& link) : link_(link) {}

  // 0 with the value; 1 when the send failed or the reply was missing or wrong.
  std::uint32_t ReadRegister(std::uint16_t address, std::uint32_t& value);
  // The send path's status (0, 1, 2, 4).
  std::uint32_t WriteRegister(std::uint16_t address, std::uint32_t value);

  // Raw forms of the exported functions: the reply is awaited whatever the send status.
  std::uint32_t ReadRaw(wire::RegisterOp op, std::uint16_t address, RawValue& raw);
  std::uint32_t ReadWide(std::uint16_t address, WideValue& wide);
  // A wide register that holds two Packed35 values: as ReadWide, and 1 when a value byte
  // is no data byte (the raw wide form passes any ten bytes through).
  std::uint32_t ReadPackedPair(std::uint16_t address, WideValue& wide);
  std::uint32_t WriteRaw(std::uint16_t address, const RawValue& raw);
  std::uint32_t WriteWide(std::uint16_t address, const WideValue& wide);

  // Stream-model registers (DA 08 / DA 09). Read: 0 or 1. Write: 0 when sent, else 1.
  std::uint32_t ReadRegisterExtended(std::uint16_t address, std::uint32_t& value);
  std::uint32_t WriteRegisterExtended(std::uint16_t address, std::uint32_t value);

  // Text register (the mainboard version): 0 with the text bytes after the header,
  // terminating zero included; 1 on failure.
  std::uint32_t ReadRegisterText(std::uint16_t address, std::string& text);

  // 0 with the board id; 1 read failed; 2 the halves differ (whole value in `raw`).
  std::uint32_t ReadBoardId(std::uint16_t& boardId, std::uint32_t* raw = nullptr);

 private:
  std::uint32_t ReadReply(std::uint16_t address, const wire::ReplyLayout& layout, std::span<std::uint8_t> reply);

  Link& link_;
};

}  // namespace kx::link
