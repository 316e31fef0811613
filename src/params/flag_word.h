// FlagWord: a register whose bits are carried as a list of small fields in a fixed
// order. Every layout is a table of fields; one Pack and one Unpack serve them all.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace kx::params {

enum class FieldKind : std::uint8_t {
  kCoded,     // listed values set listed bits; read back by the first code found
  kNonzero,   // any nonzero value sets the bit
  kInverted,  // value 0 sets the bit; read gives 1 when the bit is clear
  kMode,      // mode m of 1..limit travels as m + 1 in the low byte, 0 as 0
  kClamped,   // value clamped to 0..limit in the low bits; read gives the bits under `mask`
};

// One value of a coded field: `value` writes `bits`; on read, the first code (in order)
// for which (word & test) == bits gives `value`; no code found gives 0.
struct FieldCode {
  std::uint32_t value;
  std::uint32_t bits;
  std::uint32_t test;
};

struct FlagField {
  FieldKind kind;
  std::uint8_t widthBits;  // 8, 16 or 32: a held integer put into the field keeps these low bits
  std::uint8_t bit;        // kNonzero, kInverted
  std::uint32_t limit;     // kMode, kClamped; kCoded: nonzero means a larger value is first replaced by it
  std::uint32_t mask;      // kClamped: bits read back
  std::array<FieldCode, 3> codes;
  std::uint8_t codeCount;
};

struct FlagLayout {
  const char* name;
  std::span<const FlagField> fields;
};

inline constexpr std::size_t kMaxFlagFields = 18;

// A host-side field list. Values are kept to their field's width.
struct FieldList {
  std::array<std::uint32_t, kMaxFlagFields> values{};
  std::uint32_t& operator[](std::size_t i) { return values[i]; }
  std::uint32_t operator[](std::size_t i) const { return values[i]; }
};

// Builds the register value from the fields alone (bits no field covers are 0). A field
// over its limit (mode of 0x003, field 12 of 0x100) is first replaced by the limit in
// `fields`, as the controller's own tools do.
std::uint32_t Pack(const FlagLayout& layout, FieldList& fields);
// A fresh field list from the register's bits.
FieldList Unpack(const FlagLayout& layout, std::uint32_t word);
// Puts a held integer into a field, keeping the field's width (the low byte of a byte field).
void PutField(const FlagLayout& layout, FieldList& fields, std::size_t index, std::int64_t held);

namespace layouts {
extern const FlagLayout kReg002;    // two arrays of eight flags: bits 0..7 (32-bit), bits 8..15 (16-bit)
extern const FlagLayout kReg003;    // mode in the low byte, bits 8..12
extern const FlagLayout kReg004;    // 15 byte fields
extern const FlagLayout kReg00F;    // flag (bit 15) and value 0..7 (bits 0-3)
extern const FlagLayout kReg010;    // 8 byte fields
extern const FlagLayout kReg01F;    // 18 flags in groups
extern const FlagLayout kReg100;    // 13 byte fields
extern const FlagLayout kReg126;    // 16 flags, flag 15 inverted
extern const FlagLayout kReg13B;    // 16 flags
extern const FlagLayout kAxisFlags; // register AxisBase + 0x0, 10 byte fields
}  // namespace layouts

}  // namespace kx::params
