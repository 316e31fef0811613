// Machine parameters that talk to the controller at once: a few record fields read and
// written live by identifier (the Ex pair), any register by address (the Exx pair), the
// sequence that makes the controller take its parameters and the settings that end with
// it, and two indexed register tables.
#pragma once

#include <cstdint>

#include "params/para_records.h"
#include "params/register_port.h"

namespace kx::params {

// The Ex pair's status for a failed register read or write.
inline constexpr std::uint16_t kExchangeFailed = 0xFFFF;

class LiveAccess {
 public:
  LiveAccess(RegisterPort& port, ParameterRecords& records) : port_(port), records_(records) {}

  // Reads the field's register into the record and hands out the value in the
  // identifier's unit. 0; 3 for an identifier without live access; 0xFFFF when the read
  // fails (record and value untouched).
  std::uint16_t GetEx(std::int32_t id, double& value);
  // Stores the value in the record and writes it to the controller. 0; 3 for an
  // identifier without live access or a value refused (nothing stored or sent); 0xFFFF
  // when a read or write fails (the record keeps the new value).
  std::uint16_t SetEx(std::int32_t id, double value);

  // 0 and the register's value, or 1 (the value is set to 0 before the read).
  std::uint16_t GetExx(std::uint16_t address, std::uint32_t& value);
  std::uint16_t SetExx(std::uint16_t address, std::uint32_t value);

  // Rewrites 0x107 and 0x10B as read. 0 or the first failing step's status.
  std::uint16_t UpdateMachinePara();
  // Bit 3 of 0x004 (no record field), then UpdateMachinePara.
  std::uint16_t SetVisionMode(bool on);
  // 0x224 and 0x234 in thousandths, rounded; then UpdateMachinePara.
  std::uint16_t SetPositionPoint(double x, double y);
  // x is stored even when the read of y fails.
  std::uint16_t GetPositionPoint(double& x, double& y);

  // Index 0..31 of 0x340; 1 for a larger index, nothing sent.
  std::uint16_t GetEventInfo(std::uint16_t index, std::uint32_t& value);
  // Index 0..24 of 0x5C3; 1 for a larger index, nothing sent.
  std::uint16_t SetCustomData(std::uint16_t index, std::uint32_t value);
  std::uint16_t GetCustomData(std::uint16_t index, std::uint32_t& value);

  // The row an identifier reaches through the Ex pair, or nullptr.
  static const FieldRow* LiveRow(std::int32_t id);

 private:
  RegisterPort& port_;
  ParameterRecords& records_;
};

}  // namespace kx::params
