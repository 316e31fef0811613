#include "params/para_records.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace kx::params {
namespace {

constexpr double kSecondsPerHour = 3600.0;

// Ranges of host identifiers: vendor below 0x1000 (0x900-0xFFF hold nothing), user up to 0x15FF.
constexpr std::int32_t kUserFirstId = 0x1000;
constexpr std::int32_t kUserEndId = 0x1600;

}  // namespace

ParaRecord::ParaRecord(const FieldTable& table) : table_(&table) { Reset(); }

void ParaRecord::Reset() {
  values_.assign(table_->rows.size(), 0.0);
  for (std::size_t i = 0; i < table_->rows.size(); ++i) values_[i] = table_->rows[i].initial;
}

std::size_t ParaRecord::SlotOf(const FieldRow& row) const {
  for (std::size_t i = 0; i < table_->rows.size(); ++i) {
    const FieldRow& home = table_->rows[i];
    // A view row carries the storage id of the field it shows, so it lands on that field's slot.
    // The record check skips a row of this table whose value lives in the other record.
    if (home.id == row.storageId && home.storage == table_->record) return i;
  }
  // The tables are fixed; a row without a home is a defect of the tables themselves.
  throw std::logic_error("parameter row without storage");
}

double ParaRecord::Held(const FieldRow& row) const { return values_[SlotOf(row)]; }

void ParaRecord::Store(const FieldRow& row, double value) {
  const std::size_t slot = SlotOf(row);
  // The home row's held type applies, not the passed row's, so a write through a view narrows
  // exactly as a direct write does.
  values_[slot] = AsHeld(table_->rows[slot].held, value);
}

// The value comes back as held, without the view factor or hour conversion that
// ParameterRecords::Get applies.
std::optional<double> ParaRecord::HeldById(std::int32_t id) const {
  const FieldRow* row = table_->Find(id);
  if (row == nullptr) return std::nullopt;
  return Held(*row);
}

double AsHeld(HeldAs held, double value) {
  switch (held) {
    case HeldAs::kReal:
      return value;
    case HeldAs::kInt32:
      return ToInt32(value);
    case HeldAs::kInt16:
      // The low 16 bits are kept as a signed number: 40000 becomes -25536.
      return static_cast<std::int16_t>(ToInt32(value));
    case HeldAs::kByte:
      // The result is 0..255: 300 becomes 44 and -1 becomes 255.
      return ToInt32(value) & 0xFF;
  }
  return value;
}

std::optional<double> AcceptedValue(const FieldRow& row, double v) {
  const Accept& a = row.accept;
  switch (a.kind) {
    case AcceptKind::kAny:
      return v;
    case AcceptKind::kRange: {
      // The truncated value must lie in the range (not-a-number truncates out of it).
      const double t = ToInt32(v);
      if (t < a.lo || t > a.hi) return std::nullopt;
      return t;
    }
    case AcceptKind::kExact01:
      if (v != 0.0 && v != 1.0) return std::nullopt;
      return v;
    case AcceptKind::kOneIfNonzero:
      return v != 0.0 ? 1.0 : 0.0;
    case AcceptKind::kClamp:
      // Not-a-number would otherwise slip through the clamp into the register.
      if (std::isnan(v)) return a.lo;
      return std::clamp(v, a.lo, a.hi);
    case AcceptKind::kTruncClamp:
      return std::clamp(static_cast<double>(ToInt32(v)), a.lo, a.hi);
    case AcceptKind::kMagnitude: {
      if (std::isnan(v)) return 0.0;
      const double m = std::fabs(v);
      // A limit of 0 or less means no upper bound.
      return a.hi > 0 && m > a.hi ? a.hi : m;
    }
    case AcceptKind::kHours: {
      // Held as seconds in 32 bits: no input may turn into a negative count.
      if (!(v > 0)) return 0.0;
      const double seconds = v * kSecondsPerHour;
      // Saturates from about 596523 hours upward; below that, 1.5 hours gives 5400 seconds.
      if (seconds >= 2147483647.0) return 2147483647.0;
      return std::trunc(seconds);
    }
    case AcceptKind::kNotSettable:
      return std::nullopt;
  }
  return std::nullopt;
}

const FieldRow* ParameterRecords::RowOf(std::int32_t id) {
  if (id < 0 || id >= kUserEndId) return nullptr;
  return id < kUserFirstId ? VendorFieldTable().Find(id) : UserFieldTable().Find(id);
}

std::uint16_t ParameterRecords::Get(std::int32_t id, double& value) const {
  const FieldRow* row = RowOf(id);
  if (row == nullptr) return kNotAccepted;
  double held = Held(*row);
  if (row->target.kind == TargetKind::kView) held *= row->target.viewFactor;
  if (row->accept.kind == AcceptKind::kHours) held /= kSecondsPerHour;
  value = held;
  return 0;
}

std::uint16_t ParameterRecords::Set(std::int32_t id, double value) {
  const FieldRow* row = RowOf(id);
  if (row == nullptr) return kNotAccepted;
  auto accepted = AcceptedValue(*row, value);
  if (!accepted) return kNotAccepted;
  // Acceptance was checked in the view's own unit, so the factor comes off afterwards: with a
  // factor of 0.001, setting 2 stores 2000 and Get returns 2.
  if (row->target.kind == TargetKind::kView) *accepted *= 1.0 / row->target.viewFactor;
  Store(*row, *accepted);
  return 0;
}

}  // namespace kx::params
