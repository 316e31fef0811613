/*
 * Moves parameters between host units and controller registers: the RegisterPort carries the raw
 * word, and a RegisterRule or FlagLayout converts it. The axis, laser and indexed forms only turn
 * their index into a register address and hand over to ReadValue, WriteValue, ReadFlags or
 * WriteFlags, so conversion and the port's status are handled in those four.
 */
#include "params/accessors.h"

namespace kx::params {

std::uint16_t ReadValue(RegisterPort& port, std::uint16_t address, const RegisterRule& rule, double& value) {
  std::uint32_t raw = 0;
  if (const std::uint16_t status = port.Read(address, raw); status != 0) return status;
  value = rule.decode(raw);
  return 0;
}

std::uint16_t WriteValue(RegisterPort& port, std::uint16_t address, const RegisterRule& rule, double value) {
  return port.Write(address, rule.encode(value));
}

std::uint16_t ReadFlags(RegisterPort& port, std::uint16_t address, const FlagLayout& layout, FieldList& fields) {
  std::uint32_t raw = 0;
  if (const std::uint16_t status = port.Read(address, raw); status != 0) return status;
  fields = Unpack(layout, raw);
  return 0;
}

// Nothing is merged with the word now in the register. To change one flag, fetch the list with
// ReadFlags, alter that field and pass the whole list back.
std::uint16_t WriteFlags(RegisterPort& port, std::uint16_t address, const FlagLayout& layout, FieldList& fields) {
  return port.Write(address, Pack(layout, fields));
}

std::uint16_t ReadAxisValue(RegisterPort& port, int axis, std::uint16_t offset, const RegisterRule& rule,
                            double& value) {
  // The address is empty for a bad axis, so it must be tested before it is dereferenced.
  const auto address = AxisRegister(axis, offset);
  return address ? ReadValue(port, *address, rule, value) : kBadAxisStatus;
}

std::uint16_t WriteAxisValue(RegisterPort& port, int axis, std::uint16_t offset, const RegisterRule& rule,
                             double value) {
  const auto address = AxisRegister(axis, offset);
  return address ? WriteValue(port, *address, rule, value) : kBadAxisStatus;
}

std::uint16_t ReadAxisFlags(RegisterPort& port, int axis, FieldList& fields) {
  const auto address = AxisRegister(axis, kAxisFlagOffset);
  return address ? ReadFlags(port, *address, layouts::kAxisFlags, fields) : kBadAxisStatus;
}

std::uint16_t WriteAxisFlags(RegisterPort& port, int axis, FieldList& fields) {
  const auto address = AxisRegister(axis, kAxisFlagOffset);
  return address ? WriteFlags(port, *address, layouts::kAxisFlags, fields) : kBadAxisStatus;
}

// No index check is needed, as LaserRegister accepts any number: laser 9 reads laser 1. Register
// and rule are picked by the same `column`, which keeps the scaling matched to the register.
std::uint16_t ReadLaserValue(RegisterPort& port, int laser, LaserColumn column, double& value) {
  return ReadValue(port, LaserRegister(laser, column), LaserRule(column), value);
}

std::uint16_t WriteLaserValue(RegisterPort& port, int laser, LaserColumn column, double value) {
  return WriteValue(port, LaserRegister(laser, column), LaserRule(column), value);
}

// The status for a bad index belongs to the set, so callers should not compare it with
// kBadAxisStatus.
std::uint16_t ReadIndexedValue(RegisterPort& port, const IndexedSet& set, int index, double& value) {
  const auto address = set.Register(index);
  return address ? ReadValue(port, *address, rules::kScaled1000, value) : set.rejectStatus;
}

std::uint16_t WriteIndexedValue(RegisterPort& port, const IndexedSet& set, int index, double value) {
  const auto address = set.Register(index);
  return address ? WriteValue(port, *address, rules::kScaled1000, value) : set.rejectStatus;
}

}  // namespace kx::params
