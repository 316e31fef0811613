// The controller's event log: the position word of the log and the entries themselves,
// each a LogRecord of a date, a time and an event value.
#pragma once

#include <cstdint>

#include "params/controller_port.h"
#include "wire/param_records.h"
#include "wire/register_addresses.h"

namespace kx::params {

class ControllerLog {
 public:
  explicit ControllerLog(ControllerPort& port) : port_(port) {}

  // Both halves are set to 0 first; on success a = bits 31-16, b = bits 15-0 of 0x13C.
  // 0 or the read's status.
  std::uint16_t GetLogIndex(std::uint16_t& a, std::uint16_t& b);
  // Entry 0..255 decoded; 1 and nothing sent for a larger index; the read's status
  // with the outputs untouched when it fails.
  std::uint16_t ReadLog(std::uint16_t index, wire::DateTime6& dateTime, std::int32_t& event);

 private:
  ControllerPort& port_;
};

}  // namespace kx::params
