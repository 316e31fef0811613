/*
 * Serves counters, scaled settings and work lengths by finding the key's register in the header's
 * constant tables and passing it to the port. A write to a row not marked writable, or an axis
 * outside the table, is refused before anything is sent.
 */
#include "params/counters.h"

#include <iterator>
#include <stdexcept>

#include "params/accessors.h"

namespace kx::params {

const CounterRow& RowOf(Counter counter) {
  for (const auto& row : kCounterRows)
    if (row.counter == counter) return row;
  // An enumerator added without a table row ends here with an exception instead of a status.
  throw std::logic_error("counter without a row");
}

const ScaledRow& RowOf(ScaledSetting setting) {
  for (const auto& row : kScaledRows)
    if (row.setting == setting) return row;
  throw std::logic_error("setting without a row");
}

std::optional<std::uint16_t> WorkLengthRegister(std::uint16_t axis) {
  if (axis < 1 || axis > std::size(kWorkLengthRegisters)) return std::nullopt;
  // Axes count from 1 and the table from 0: axis 4 takes entry 3, register 0x253, while 0 and 5
  // were turned away above.
  return kWorkLengthRegisters[axis - 1];
}

std::uint16_t Counters::Get(Counter counter, std::uint32_t& value) {
  const CounterRow& row = RowOf(counter);
  if (row.zeroedBeforeRead) value = 0;
  return port_.Read(row.address, value);
}

std::uint16_t Counters::Set(Counter counter, std::uint32_t value) {
  const CounterRow& row = RowOf(counter);
  if (!row.writable) return kCounterRefused;
  return port_.Write(row.address, value);
}

std::uint16_t Counters::Get(ScaledSetting setting, double& value) {
  return ReadValue(port_, RowOf(setting).address, rules::kScaled1000, value);
}

std::uint16_t Counters::Set(ScaledSetting setting, double value) {
  const ScaledRow& row = RowOf(setting);
  if (!row.writable) return kCounterRefused;
  return WriteValue(port_, row.address, rules::kScaled1000, value);
}

std::uint16_t Counters::GetWorkLength(std::uint16_t axis, std::uint32_t& value) {
  const auto address = WorkLengthRegister(axis);
  return address ? port_.Read(*address, value) : kCounterRefused;
}

std::uint16_t Counters::SetWorkLength(std::uint16_t axis, std::uint32_t value) {
  const auto address = WorkLengthRegister(axis);
  return address ? port_.Write(*address, value) : kCounterRefused;
}

std::uint16_t Counters::ZeroWorkLength() {
  // A failure part way is not undone: if the write to 0x243 fails, 0x223 and 0x233 have already
  // been written and 0x253 is not attempted.
  for (const std::uint16_t address : kWorkLengthRegisters)
    if (port_.Write(address, 0) != 0) return kCounterRefused;
  return 0;
}

}  // namespace kx::params
