// The internal accessors: one parameter moved between the host's units and one register
// (or one FlagWord) by its rule. Reads leave the host value untouched on failure.
#pragma once

#include <cstdint>

#include "params/flag_word.h"
#include "params/register_map.h"
#include "params/register_port.h"
#include "params/register_rules.h"

namespace kx::params {

// 0 and the converted value, or the read's status.
std::uint16_t ReadValue(RegisterPort& port, std::uint16_t address, const RegisterRule& rule, double& value);
// The write's status.
std::uint16_t WriteValue(RegisterPort& port, std::uint16_t address, const RegisterRule& rule, double value);

// 0 and a fresh field list, or the read's status.
std::uint16_t ReadFlags(RegisterPort& port, std::uint16_t address, const FlagLayout& layout, FieldList& fields);
// Rebuilds the word from `fields` alone (limits written back into `fields`) and writes it.
std::uint16_t WriteFlags(RegisterPort& port, std::uint16_t address, const FlagLayout& layout, FieldList& fields);

// Per-axis accessors: status 1 and nothing sent for an axis outside 1..6.
inline constexpr std::uint16_t kBadAxisStatus = 1;
std::uint16_t ReadAxisValue(RegisterPort& port, int axis, std::uint16_t offset, const RegisterRule& rule,
                            double& value);
std::uint16_t WriteAxisValue(RegisterPort& port, int axis, std::uint16_t offset, const RegisterRule& rule,
                             double value);
std::uint16_t ReadAxisFlags(RegisterPort& port, int axis, FieldList& fields);
std::uint16_t WriteAxisFlags(RegisterPort& port, int axis, FieldList& fields);

// Laser accessors: every index is accepted (other than 2..6 means laser 1).
// By LaserColumn: the plain columns hold integers that the host sees as reals.
inline constexpr const RegisterRule* kLaserRules[] = {&rules::kScaled1000, &rules::kIntegerAsReal,
                                                      &rules::kIntegerAsReal, &rules::kIntegerAsReal,
                                                      &rules::kTenthsScaled};
constexpr const RegisterRule& LaserRule(LaserColumn column) { return *kLaserRules[static_cast<std::size_t>(column)]; }
std::uint16_t ReadLaserValue(RegisterPort& port, int laser, LaserColumn column, double& value);
std::uint16_t WriteLaserValue(RegisterPort& port, int laser, LaserColumn column, double value);

// Indexed sets (all scaled x1000): the set's reject status and nothing sent for a bad index.
std::uint16_t ReadIndexedValue(RegisterPort& port, const IndexedSet& set, int index, double& value);
std::uint16_t WriteIndexedValue(RegisterPort& port, const IndexedSet& set, int index, double value);

}  // namespace kx::params
