// Row builders shared by the two field tables.
#pragma once

#include "params/field_table.h"
#include "params/register_map.h"

namespace kx::params::rows {

constexpr Accept kAnyValue{AcceptKind::kAny, 0, 0};
constexpr Accept kExact01{AcceptKind::kExact01, 0, 0};
constexpr Accept kOneIfNonzero{AcceptKind::kOneIfNonzero, 0, 0};
constexpr Accept Range(double lo, double hi) { return {AcceptKind::kRange, lo, hi}; }
constexpr Accept Clamp(double lo, double hi) { return {AcceptKind::kClamp, lo, hi}; }
constexpr Accept TruncClamp(double lo, double hi) { return {AcceptKind::kTruncClamp, lo, hi}; }
// The default of 0 means no upper bound, because a magnitude is capped only when `hi` is above 0.
constexpr Accept Magnitude(double atMost = 0) { return {AcceptKind::kMagnitude, 0, atMost}; }

// `axis` counts from 1 and must have an entry in kAxisBases: axis 1 takes entry 0.
constexpr std::uint16_t AxisReg(int axis, std::uint16_t offset) {
  return static_cast<std::uint16_t>(kAxisBases[static_cast<std::size_t>(axis - 1)] + offset);
}

// A field carried by one register.
constexpr FieldRow Reg(std::int32_t id, HeldAs held, double initial, std::uint16_t address, const RegisterRule& rule,
                       Accept accept, int up, int down, Record storage) {
  Target t;
  t.kind = TargetKind::kRegister;
  t.address = address;
  // Only the rule's address is kept, so the rule must outlive every row built from it.
  t.rule = &rule;
  // The closing `id` is the storage identifier: the row holds its own value, unlike a view, which
  // names another field's.
  return {id, held, initial, t, accept, static_cast<std::int16_t>(up), static_cast<std::int16_t>(down), storage, id};
}

// `field` is the index into the layout's field table, not a bit number. `takeLimit` matters only
// with Take::kAtMost, so other rows can leave it out.
struct FlagPlace {
  std::uint16_t address;
  const FlagLayout* layout;
  std::uint8_t field;
  Take take;
  Put put;
  Merge merge;
  std::uint8_t takeLimit = 0;
};

// A field carried in a FlagWord.
constexpr FieldRow Flag(std::int32_t id, HeldAs held, double initial, FlagPlace place, Accept accept, int up, int down,
                        Record storage) {
  // `rule` stays null in these rows, so a reader must look at `kind` before following it.
  Target t;
  t.kind = TargetKind::kFlagField;
  t.address = place.address;
  t.layout = place.layout;
  t.field = place.field;
  t.take = place.take;
  t.takeLimit = place.takeLimit;
  t.put = place.put;
  t.merge = place.merge;
  return {id, held, initial, t, accept, static_cast<std::int16_t>(up), static_cast<std::int16_t>(down), storage, id};
}

}  // namespace kx::params::rows
