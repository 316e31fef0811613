// The field tables of UserParaRecord and VendorParaRecord: one row per field with its
// ParaId, default, register and rule, accepted values and transfer steps. Uploads,
// downloads and access by identifier all read these rows.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "params/flag_word.h"
#include "params/register_rules.h"

namespace kx::params {

enum class HeldAs : std::uint8_t { kReal, kInt32, kInt16, kByte };

// What KX_SetMachinePara accepts for a field.
enum class AcceptKind : std::uint8_t {
  kAny,           // stored as given (an integer field truncates)
  kRange,         // truncated, then within lo..hi; else status 3
  kExact01,       // exactly 0 or 1; else status 3
  kOneIfNonzero,  // 0 stores 0, anything else (not-a-number included) 1
  kClamp,         // clamped into lo..hi (a real keeps its fraction)
  kTruncClamp,    // truncated, then clamped into lo..hi
  kMagnitude,     // the absolute value, at most hi when hi > 0
  kHours,         // given in hours, held in seconds; a negative value gives 0
  kNotSettable,   // a value no identifier reaches
};

struct Accept {
  AcceptKind kind = AcceptKind::kAny;
  double lo = 0;
  double hi = 0;
};

// How a field value read from a FlagWord becomes the held value on upload.
enum class Take : std::uint8_t {
  kAsRead,
  kIsOne,    // 1 when the field equals 1, else 0
  kNonzero,  // 1 when the field is nonzero, else 0
  kAtMost,   // as read, but a value above `takeLimit` gives 0
};

// How the held value goes into its FlagWord field on download.
enum class Put : std::uint8_t {
  kHeld,          // the held integer, cut to the field's width
  kOneIfNonzero,  // 1 when the held value is nonzero, else 0
};

// Whether a download reads the word first (fields of the other record, or of no record,
// are written back as read) or rebuilds it from this record's fields alone.
enum class Merge : std::uint8_t { kReadChangeWrite, kWholeWord };

enum class TargetKind : std::uint8_t {
  kRegister,   // one register with a rule
  kFlagField,  // one field of a FlagWord
  kView,       // another field's value, seen times `viewFactor` (0x1505 of 0x1508)
};

struct Target {
  TargetKind kind = TargetKind::kRegister;
  std::uint16_t address = 0;
  const RegisterRule* rule = nullptr;
  const FlagLayout* layout = nullptr;
  std::uint8_t field = 0;
  Take take = Take::kAsRead;
  std::uint8_t takeLimit = 0;
  Put put = Put::kHeld;
  Merge merge = Merge::kReadChangeWrite;
  double viewFactor = 1.0;
};

// Which record holds a row's value.
enum class Record : std::uint8_t { kUser, kVendor };

// Identifiers of held values that no ParaId reaches (negative: never a host identifier).
namespace hidden {
inline constexpr std::int32_t kUserByte180 = -1;        // low 8 bits of 0x180
inline constexpr std::int32_t kVendorFlag002Bit4 = -2;  // first array entry 4
inline constexpr std::int32_t kVendorFlag002Bit5 = -3;  // first array entry 5
inline constexpr std::int32_t kVendorFlag002Bit12 = -4; // second array entry 4
inline constexpr std::int32_t kVendorFlag002Bit13 = -5; // second array entry 5
inline constexpr std::int32_t kVendorSet4 = -6;         // register 0x079
inline constexpr std::int32_t kVendorSet5 = -7;         // register 0x07A
inline constexpr std::int32_t kVendorFlag100Field8 = -8;
}  // namespace hidden

inline constexpr std::int16_t kNoStep = -1;

struct FieldRow {
  std::int32_t id;  // ParaId, or a hidden identifier
  HeldAs held;
  double initial;
  Target target;
  Accept accept;
  std::int16_t uploadStep;
  // For a read-change-write word this is the read step; the write is the step after.
  std::int16_t downloadStep;
  // The record holding the value: the vendor download sends the user field 0x1516.
  Record storage;
  // The identifier holding the value when it is not the row's own (a view).
  std::int32_t storageId;
};

struct FieldTable {
  Record record;
  std::span<const FieldRow> rows;
  // Registers rewritten unchanged after the last field (read, then write back).
  std::span<const std::uint16_t> closingRewrite;
  std::size_t uploadSteps;
  std::size_t downloadSteps;

  const FieldRow* Find(std::int32_t id) const;
};

const FieldTable& UserFieldTable();
const FieldTable& VendorFieldTable();

// Per-axis identifiers: the axis's identifier base plus an offset 0..18.
inline constexpr std::int32_t kAxisIdBases[] = {0x000, 0x100, 0x200, 0x300, 0x700, 0x800};
inline constexpr int kAxisOffsets = 19;
// The axis (1..6) and offset of a per-axis identifier.
struct AxisField {
  int axis;
  int offset;
};
std::optional<AxisField> AxisFieldOf(std::int32_t id);

}  // namespace kx::params
