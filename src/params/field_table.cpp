/*
 * Finds a table's row by identifier and splits a per-axis identifier into axis and offset.
 */
#include "params/field_table.h"

namespace kx::params {

const FieldRow* FieldTable::Find(std::int32_t id) const {
  // Rows whose value is held by the other record are passed over, even when the identifier
  // matches.
  for (const auto& row : rows)
    if (row.id == id && row.storage == record) return &row;
  return nullptr;
}

std::optional<AxisField> AxisFieldOf(std::int32_t id) {
  for (int axis = 1; axis <= 6; ++axis) {
    // 0x112 less 0x100 is 18, the last offset of axis 2; 0x113 fits no axis.
    const std::int32_t offset = id - kAxisIdBases[axis - 1];
    if (offset >= 0 && offset < kAxisOffsets) return AxisField{axis, static_cast<int>(offset)};
  }
  return std::nullopt;
}

}  // namespace kx::params
