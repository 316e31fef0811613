#include "params/live_access.h"

#include <algorithm>
#include <iterator>
#include <optional>

#include "params/accessors.h"
#include "params/position_point.h"
#include "params/transfer.h"
#include "wire/register_addresses.h"

namespace kx::params {
namespace {

// The fields the Ex pair reaches: these offsets of every axis, and these user fields.
// Registers, rules and flag fields come from the rows of the field tables.
constexpr int kLiveAxisOffsets[] = {3, 4, 12};
constexpr std::int32_t kLiveUserIds[] = {0x1501, 0x1505, 0x1508};

constexpr std::int32_t kUserFirstId = 0x1000;

// The indexed register tables: first register and the last index.
struct IndexedTable {
  std::uint16_t first;
  std::uint16_t lastIndex;
};
constexpr IndexedTable kEventInfo{wire::kRegEventInfoBase, 31};
constexpr IndexedTable kCustomData{wire::kRegCustomDataBase, 24};
constexpr std::uint16_t kIndexOutOfRange = 1;

constexpr std::size_t kVisionModeField = 3;

// The live write checks a range on the value as given, before it is truncated: -0.5 and
// 3.5 are refused for a field of 0..3. Not-a-number is refused too: it is no field value
// and would truncate to INT32_MIN.
std::optional<double> LiveAccepted(const FieldRow& row, double v) {
  if (row.accept.kind == AcceptKind::kRange && !(v >= row.accept.lo && v <= row.accept.hi)) return std::nullopt;
  return AcceptedValue(row, v);
}

}  // namespace

const FieldRow* LiveAccess::LiveRow(std::int32_t id) {
  if (id >= 0 && id < kUserFirstId) {
    const auto axis = AxisFieldOf(id);
    if (!axis || std::find(std::begin(kLiveAxisOffsets), std::end(kLiveAxisOffsets), axis->offset) ==
                     std::end(kLiveAxisOffsets))
      return nullptr;
    return ParameterRecords::RowOf(id);
  }
  if (std::find(std::begin(kLiveUserIds), std::end(kLiveUserIds), id) == std::end(kLiveUserIds)) return nullptr;
  return ParameterRecords::RowOf(id);
}

std::uint16_t LiveAccess::GetEx(std::int32_t id, double& value) {
  const FieldRow* row = LiveRow(id);
  if (row == nullptr) return kNotAccepted;
  const Target& t = row->target;
  double taken = 0;
  if (t.kind == TargetKind::kFlagField) {
    FieldList fields;
    if (ReadFlags(port_, t.address, *t.layout, fields) != 0) return kExchangeFailed;
    taken = TakeField(t, fields[t.field]);
  } else {
    // A register field, or a view of one (0x1505 reads the register of 0x1508).
    if (ReadValue(port_, t.address, *t.rule, taken) != 0) return kExchangeFailed;
  }
  records_.Store(*row, taken);
  return records_.Get(id, value);
}

std::uint16_t LiveAccess::SetEx(std::int32_t id, double value) {
  const FieldRow* row = LiveRow(id);
  if (row == nullptr || !LiveAccepted(*row, value)) return kNotAccepted;
  if (const std::uint16_t status = records_.Set(id, value); status != 0) return status;
  const Target& t = row->target;
  const double held = records_.Held(*row);
  if (t.kind == TargetKind::kFlagField) {
    // The other fields of the word go back as read.
    FieldList fields;
    if (ReadFlags(port_, t.address, *t.layout, fields) != 0) return kExchangeFailed;
    PutField(*t.layout, fields, t.field, PutValue(t, held));
    return WriteFlags(port_, t.address, *t.layout, fields) == 0 ? 0 : kExchangeFailed;
  }
  return WriteValue(port_, t.address, *t.rule, held) == 0 ? 0 : kExchangeFailed;
}

std::uint16_t LiveAccess::GetExx(std::uint16_t address, std::uint32_t& value) {
  value = 0;
  return port_.Read(address, value) == 0 ? 0 : 1;
}

std::uint16_t LiveAccess::SetExx(std::uint16_t address, std::uint32_t value) { return port_.Write(address, value); }

std::uint16_t LiveAccess::UpdateMachinePara() {
  std::uint32_t a = 0;
  std::uint32_t b = 0;
  if (const auto s = port_.Read(wire::kRegParametersTakenA, a); s != 0) return s;
  if (const auto s = port_.Read(wire::kRegParametersTakenB, b); s != 0) return s;
  if (const auto s = port_.Write(wire::kRegParametersTakenA, a); s != 0) return s;
  return port_.Write(wire::kRegParametersTakenB, b);
}

std::uint16_t LiveAccess::SetVisionMode(bool on) {
  FieldList fields;
  if (const auto s = ReadFlags(port_, wire::kRegVisionMode, layouts::kReg004, fields); s != 0) return s;
  fields[kVisionModeField] = on ? 1 : 0;
  if (const auto s = WriteFlags(port_, wire::kRegVisionMode, layouts::kReg004, fields); s != 0) return s;
  return UpdateMachinePara();
}

std::uint16_t LiveAccess::SetPositionPoint(double x, double y) {
  if (const auto s = WriteValue(port_, wire::kRegPositionPointX, rules::kRounded1000, x); s != 0) return s;
  if (const auto s = WriteValue(port_, wire::kRegPositionPointY, rules::kRounded1000, y); s != 0) return s;
  return UpdateMachinePara();
}

std::uint16_t LiveAccess::GetPositionPoint(double& x, double& y) {
  if (const auto s = ReadValue(port_, wire::kRegPositionPointX, rules::kRounded1000, x); s != 0) return s;
  return ReadValue(port_, wire::kRegPositionPointY, rules::kRounded1000, y);
}

std::uint16_t LiveAccess::GetEventInfo(std::uint16_t index, std::uint32_t& value) {
  if (index > kEventInfo.lastIndex) return kIndexOutOfRange;
  return port_.Read(static_cast<std::uint16_t>(kEventInfo.first + index), value);
}

std::uint16_t LiveAccess::SetCustomData(std::uint16_t index, std::uint32_t value) {
  if (index > kCustomData.lastIndex) return kIndexOutOfRange;
  return port_.Write(static_cast<std::uint16_t>(kCustomData.first + index), value);
}

std::uint16_t LiveAccess::GetCustomData(std::uint16_t index, std::uint32_t& value) {
  if (index > kCustomData.lastIndex) return kIndexOutOfRange;
  return port_.Read(static_cast<std::uint16_t>(kCustomData.first + index), value);
}

}  // namespace kx::params
