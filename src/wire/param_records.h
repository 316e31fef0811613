// Record layouts of the controller's service registers: the packed date and time of a
// document's start and finish (TimeStamp32), the log entry (LogRecord), and which
// register holds a document's time record on which model. The library decodes them;
// the simulator builds them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "wire/model_table.h"
#include "wire/packing.h"

namespace kx::wire {

// Year, month, day, hour, minute, second.
using DateTime6 = std::array<std::uint16_t, 6>;

// ---- TimeStamp32 -----------------------------------------------------------------------

// One bit field of a 32-bit register value.
struct BitField {
  unsigned shift;
  unsigned width;
  constexpr std::uint32_t Get(std::uint32_t word) const { return (word >> shift) & ((1u << width) - 1u); }
  constexpr std::uint32_t Put(std::uint32_t value) const { return (value & ((1u << width) - 1u)) << shift; }
};

// In the order of DateTime6.
inline constexpr std::array<BitField, 6> kTimeStamp32Fields = {{
    {26, 6},  // year
    {22, 4},  // month
    {17, 5},  // day
    {12, 5},  // hour
    {6, 6},   // minute
    {0, 6},   // second
}};

// The six fields exactly as found: the controller's values are not range-checked.
constexpr DateTime6 SplitTimeStamp32(std::uint32_t word) {
  DateTime6 out{};
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<std::uint16_t>(kTimeStamp32Fields[i].Get(word));
  return out;
}

// Each field cut to its width.
constexpr std::uint32_t BuildTimeStamp32(const DateTime6& fields) {
  std::uint32_t word = 0;
  for (std::size_t i = 0; i < fields.size(); ++i) word |= kTimeStamp32Fields[i].Put(fields[i]);
  return word;
}

// ---- LogRecord -------------------------------------------------------------------------

// The log entries: 256 of them, each read with the wide (two-value) register read.
inline constexpr std::uint16_t kLogFirstRegister = 0x900;
inline constexpr std::uint16_t kLogEntries = 256;

// A date-time field kept as two decimal digits of the word; the value is then limited.
struct BcdField {
  BitField tens;
  BitField units;
  std::uint16_t lo;
  std::uint16_t hi;
};

// Year, month, day, hour and minute come from W1, the second from W2.
inline constexpr std::array<BcdField, 5> kLogW1Fields = {{
    {{28, 4}, {24, 4}, 0, 99},  // year
    {{23, 1}, {19, 4}, 1, 12},  // month
    {{17, 2}, {13, 4}, 1, 31},  // day
    {{11, 2}, {7, 4}, 0, 23},   // hour
    {{4, 3}, {0, 4}, 0, 59},    // minute
}};
inline constexpr BcdField kLogSecondField = {{4, 3}, {0, 4}, 0, 59};
inline constexpr unsigned kLogEventShift = 8;

struct LogRecord {
  std::uint32_t w1 = 0;
  std::uint32_t w2 = 0;
};

struct DecodedLog {
  DateTime6 dateTime{};
  std::int32_t event = 0;
};

constexpr std::uint16_t DecodeBcd(const BcdField& f, std::uint32_t word) {
  const std::uint32_t v = f.tens.Get(word) * 10 + f.units.Get(word);
  if (v < f.lo) return f.lo;
  if (v > f.hi) return f.hi;
  return static_cast<std::uint16_t>(v);
}

constexpr DecodedLog DecodeLogRecord(const LogRecord& r) {
  DecodedLog out;
  for (std::size_t i = 0; i < kLogW1Fields.size(); ++i) out.dateTime[i] = DecodeBcd(kLogW1Fields[i], r.w1);
  out.dateTime[5] = DecodeBcd(kLogSecondField, r.w2);
  // The event value keeps W2's sign.
  out.event = static_cast<std::int32_t>(r.w2) >> kLogEventShift;
  return out;
}

constexpr std::uint32_t EncodeBcd(const BcdField& f, std::uint16_t value) {
  return f.tens.Put(value / 10u) | f.units.Put(value % 10u);
}

// The entry a controller keeps for this date, time and event (each field cut to its digits).
constexpr LogRecord BuildLogRecord(const DateTime6& dt, std::int32_t event) {
  LogRecord r;
  for (std::size_t i = 0; i < kLogW1Fields.size(); ++i) r.w1 |= EncodeBcd(kLogW1Fields[i], dt[i]);
  r.w2 = (static_cast<std::uint32_t>(event) << kLogEventShift) | EncodeBcd(kLogSecondField, dt[5]);
  return r;
}

// The ten data bytes of the wide register: W1 then W2, each as Packed35.
constexpr std::array<std::uint8_t, 10> LogRecordBytes(const LogRecord& r) {
  const auto a = PackValueU(r.w1);
  const auto b = PackValueU(r.w2);
  return {a[0], a[1], a[2], a[3], a[4], b[0], b[1], b[2], b[3], b[4]};
}

constexpr LogRecord LogRecordFromBytes(const std::array<std::uint8_t, 10>& ten) {
  return {UnpackValue(&ten[0]), UnpackValue(&ten[5])};
}

// ---- Document time records -------------------------------------------------------------

enum class DocumentTime : std::uint8_t { kStart, kFinish };

constexpr std::uint32_t ModelCodeOf(std::string_view name) {
  for (const auto& m : kModels)
    if (name == m.name) return m.modelCode;
  return 0;
}

inline constexpr std::uint32_t kAnyOtherModel = 0;

struct TimeRecordRow {
  DocumentTime which;
  std::uint32_t modelCode;  // kAnyOtherModel: every model without a row of its own
  bool zeroGivesOne;        // index 0 is read as index 1
  std::uint16_t lastIndex;  // a larger index is read as this one
  std::uint16_t base;       // the register is base + index
};

inline constexpr TimeRecordRow kTimeRecordRows[] = {
    {DocumentTime::kStart, kModelM4, true, 1119, 0xB00},
    {DocumentTime::kStart, ModelCodeOf("M7"), true, 99, 0x16C0},
    {DocumentTime::kStart, kAnyOtherModel, true, 99, 0xB00},
    {DocumentTime::kFinish, ModelCodeOf("M7"), false, 99, 0x1B20},
    {DocumentTime::kFinish, kAnyOtherModel, true, 99, 0xB64},
};

constexpr const TimeRecordRow& TimeRecordRowFor(DocumentTime which, std::uint32_t modelCode) {
  const TimeRecordRow* fallback = nullptr;
  for (const auto& row : kTimeRecordRows) {
    if (row.which != which) continue;
    if (row.modelCode == modelCode) return row;
    if (row.modelCode == kAnyOtherModel) fallback = &row;
  }
  return *fallback;  // every kind has a row for any other model
}

// The register that holds a document's start or finish time on a model.
constexpr std::uint16_t TimeRecordRegister(DocumentTime which, std::uint32_t modelCode, std::uint16_t index) {
  const TimeRecordRow& row = TimeRecordRowFor(which, modelCode);
  if (index == 0 && row.zeroGivesOne) index = 1;
  if (index > row.lastIndex) index = row.lastIndex;
  return static_cast<std::uint16_t>(row.base + index);
}

}  // namespace kx::wire
