#include "params/controller_log.h"

namespace kx::params {

std::uint16_t ControllerLog::GetLogIndex(std::uint16_t& a, std::uint16_t& b) {
  a = 0;
  b = 0;
  std::uint32_t word = 0;
  if (const std::uint16_t status = port_.Read(wire::kRegLogIndex, word); status != 0) return status;
  a = static_cast<std::uint16_t>(word >> 16);
  b = static_cast<std::uint16_t>(word & 0xFFFF);
  return 0;
}

std::uint16_t ControllerLog::ReadLog(std::uint16_t index, wire::DateTime6& dateTime, std::int32_t& event) {
  if (index >= wire::kLogEntries) return 1;
  wire::LogRecord record;
  // Entries lie one address apart although each yields two words: index 5 is kLogFirstRegister +
  // 5.
  const auto address = static_cast<std::uint16_t>(wire::kLogFirstRegister + index);
  if (const std::uint16_t status = port_.ReadPair(address, record.w1, record.w2); status != 0) return status;
  const wire::DecodedLog decoded = wire::DecodeLogRecord(record);
  dateTime = decoded.dateTime;
  event = decoded.event;
  return 0;
}

}  // namespace kx::params
