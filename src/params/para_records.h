// UserParaRecord and VendorParaRecord: the library's copies of the controller's machine
// parameters, held field by field in the order of their tables, and access to single
// fields by ParaId (KX_GetMachinePara / KX_SetMachinePara).
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "params/field_table.h"

namespace kx::params {

// Status for an identifier that names no field, or a value the field does not accept.
inline constexpr std::uint16_t kNotAccepted = 3;

class ParaRecord {
 public:
  explicit ParaRecord(const FieldTable& table);

  const FieldTable& Table() const { return *table_; }
  // The value held for a row whose storage is this record (a view row: its target's).
  double Held(const FieldRow& row) const;
  // Stores a value in the row's storage, converted to the field's held type.
  void Store(const FieldRow& row, double value);
  // The held value of an identifier of this record, hidden identifiers included.
  std::optional<double> HeldById(std::int32_t id) const;
  void Reset();

 private:
  std::size_t SlotOf(const FieldRow& row) const;

  const FieldTable* table_;
  std::vector<double> values_;  // parallel to table_->rows
};

class UserParaRecord final : public ParaRecord {
 public:
  UserParaRecord() : ParaRecord(UserFieldTable()) {}
};

class VendorParaRecord final : public ParaRecord {
 public:
  VendorParaRecord() : ParaRecord(VendorFieldTable()) {}
};

// The held value in the type the field holds (integers truncated, a 16-bit field wraps).
double AsHeld(HeldAs held, double value);
// The value KX_SetMachinePara stores for `value`, or nothing when the field refuses it.
std::optional<double> AcceptedValue(const FieldRow& row, double value);

// The two records the library holds, with access by identifier.
class ParameterRecords {
 public:
  UserParaRecord user;
  VendorParaRecord vendor;

  ParaRecord& Of(Record record) { return record == Record::kUser ? static_cast<ParaRecord&>(user) : vendor; }
  const ParaRecord& Of(Record record) const {
    return record == Record::kUser ? static_cast<const ParaRecord&>(user) : vendor;
  }
  // The row a host identifier names, or nullptr (identifiers in no valid set).
  static const FieldRow* RowOf(std::int32_t id);

  double Held(const FieldRow& row) const { return Of(row.storage).Held(row); }
  void Store(const FieldRow& row, double value) { Of(row.storage).Store(row, value); }

  // 0 and the value in the identifier's unit; 3 for an identifier that names no field.
  std::uint16_t Get(std::int32_t id, double& value) const;
  // 0 when stored; 3 for an identifier that names no field or a value refused.
  std::uint16_t Set(std::int32_t id, double value);
};

}  // namespace kx::params
