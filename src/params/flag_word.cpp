/*
 * Converts between a register word and a list of small values, driven by constant tables with one
 * row per field. Pack ORs together the bits each field contributes, and Unpack tests the word once
 * per field. Both walk the rows in order, so a field's position in its table is also its index in
 * the list. PutField replaces one entry, so a caller can unpack a word, change a field and pack it
 * again.
 */
#include "params/flag_word.h"

#include <algorithm>

namespace kx::params {
namespace {

constexpr std::uint32_t Bit(unsigned n) { return 1u << n; }

// Shifting a 32-bit value by 32 is undefined, so full width is answered separately; a width of 8
// gives 0xFF.
constexpr std::uint32_t WidthMask(std::uint8_t width) {
  return width >= 32 ? 0xFFFFFFFFu : (1u << width) - 1u;
}

// A bit that only the value 1 sets.
constexpr FlagField WhenOne(unsigned bit, std::uint8_t width = 8) {
  return {FieldKind::kCoded, width, 0, 0, 0, {{{1, Bit(bit), Bit(bit)}}}, 1};
}
constexpr FlagField Nonzero(unsigned bit, std::uint8_t width = 8) {
  return {FieldKind::kNonzero, width, static_cast<std::uint8_t>(bit), 0, 0, {}, 0};
}
constexpr FlagField Inverted(unsigned bit) {
  return {FieldKind::kInverted, 8, static_cast<std::uint8_t>(bit), 0, 0, {}, 0};
}
constexpr FlagField Coded(std::array<FieldCode, 3> codes, std::uint8_t count, std::uint32_t limit = 0) {
  return {FieldKind::kCoded, 8, 0, limit, 0, codes, count};
}
// Values 1, 2, 3 set the first bit, the second bit, both; read back only as an exact match.
constexpr FlagField TwoBits(unsigned forOne, unsigned forTwo, std::uint32_t limit = 0) {
  // Testing both bits keeps the three patterns apart, so their order does not affect a read.
  // TwoBits(1, 2) writes 0x2, 0x4 and 0x6 for 1, 2 and 3.
  const std::uint32_t both = Bit(forOne) | Bit(forTwo);
  return Coded({{{3, both, both}, {1, Bit(forOne), both}, {2, Bit(forTwo), both}}}, 3, limit);
}

// Positions matter to callers: the vision mode switch sets field 3 by index, so a row inserted
// before it would redirect that write to another bit.
constexpr FlagField kFields004[] = {
    WhenOne(0), WhenOne(1), WhenOne(2), WhenOne(3), WhenOne(4),  WhenOne(5),
    WhenOne(6), WhenOne(7), WhenOne(8), WhenOne(9), WhenOne(10), TwoBits(11, 12),
    WhenOne(13), WhenOne(14), WhenOne(15),
};

constexpr FlagField kFields010[] = {
    // Bits 0-1 carry 1 or 2; both bits set reads as 0.
    Coded({{{1, Bit(0), Bit(0) | Bit(1)}, {2, Bit(1), Bit(0) | Bit(1)}}}, 2),
    WhenOne(9),
    WhenOne(11),
    // Three states; bit 8 wins when both are set.
    Coded({{{2, Bit(8), Bit(8)}, {1, Bit(12), Bit(12)}}}, 2),
    WhenOne(10),
    WhenOne(13),
    WhenOne(14),
    WhenOne(15),
};

// In the last field 1 sets bit 15 and 2 sets bit 14. Its limit turns a 9 into 3, which writes
// 0xC000; without the limit 9 would match no code and write 0.
constexpr FlagField kFields100[] = {
    WhenOne(0),
    TwoBits(1, 2),
    // Bit 4 wins over bit 3.
    Coded({{{2, Bit(4), Bit(4)}, {1, Bit(3), Bit(3)}}}, 2),
    WhenOne(5), WhenOne(6), WhenOne(7), WhenOne(8), WhenOne(9), WhenOne(10), WhenOne(11), WhenOne(12),
    Inverted(13),
    TwoBits(15, 14, 3),
};

// A list of zeros packs to 0x8000, because the last field sets its bit for value 0.
constexpr FlagField kFields126[] = {
    Nonzero(0), Nonzero(1), Nonzero(2),  Nonzero(3),  Nonzero(4),  Nonzero(5),  Nonzero(6),  Nonzero(7),
    Nonzero(8), Nonzero(9), Nonzero(10), Nonzero(11), Nonzero(12), Nonzero(13), Nonzero(14), Inverted(15),
};

constexpr FlagField kFields13B[] = {
    Nonzero(0), Nonzero(1), Nonzero(2),  Nonzero(3),  Nonzero(4),  Nonzero(5),  Nonzero(6),  Nonzero(7),
    Nonzero(8), Nonzero(9), Nonzero(10), Nonzero(11), Nonzero(12), Nonzero(13), Nonzero(14), Nonzero(15),
};

constexpr FlagField kFieldsAxis[] = {
    WhenOne(8), WhenOne(9), WhenOne(10), WhenOne(12), WhenOne(13),
    WhenOne(14), WhenOne(15), WhenOne(11), WhenOne(5), WhenOne(4),
};

constexpr FlagField kFields003[] = {
    {FieldKind::kMode, 8, 0, 5, 0xFF, {}, 0},
    Nonzero(8), Nonzero(9), Nonzero(10), Nonzero(11), Nonzero(12),
};

constexpr FlagField kFields002[] = {
    Nonzero(0, 32),  Nonzero(1, 32),  Nonzero(2, 32),  Nonzero(3, 32),
    Nonzero(4, 32),  Nonzero(5, 32),  Nonzero(6, 32),  Nonzero(7, 32),
    Nonzero(8, 16),  Nonzero(9, 16),  Nonzero(10, 16), Nonzero(11, 16),
    Nonzero(12, 16), Nonzero(13, 16), Nonzero(14, 16), Nonzero(15, 16),
};

// Flags A and B, then the first, second, third and fourth entries of groups 1 to 4.
constexpr FlagField kFields01F[] = {
    Nonzero(16, 32), Nonzero(17, 32),
    Nonzero(1, 32),  Nonzero(5, 32),  Nonzero(9, 32),  Nonzero(13, 32),
    Nonzero(2, 32),  Nonzero(6, 32),  Nonzero(10, 32), Nonzero(14, 32),
    Nonzero(3, 32),  Nonzero(7, 32),  Nonzero(11, 32), Nonzero(15, 32),
    Nonzero(0, 32),  Nonzero(4, 32),  Nonzero(8, 32),  Nonzero(12, 32),
};

// The second field writes at most 7 but reads back four bits: a low nibble of 9 reads as 9 and
// packs as 7.
constexpr FlagField kFields00F[] = {
    WhenOne(15, 32),
    {FieldKind::kClamped, 32, 0, 7, 0x0F, {}, 0},
};

std::uint32_t PackField(const FlagField& f, std::uint32_t& value) {
  // The cut is stored in the caller's list and comes before the kind is considered: 0x100 in a
  // byte field becomes 0, so even a kNonzero field leaves its bit clear.
  value &= WidthMask(f.widthBits);
  switch (f.kind) {
    case FieldKind::kCoded:
      if (f.limit != 0 && value > f.limit) value = f.limit;
      for (std::uint8_t i = 0; i < f.codeCount; ++i)
        if (value == f.codes[i].value) return f.codes[i].bits;
      return 0;
    case FieldKind::kNonzero:
      return value != 0 ? Bit(f.bit) : 0;
    case FieldKind::kInverted:
      return value == 0 ? Bit(f.bit) : 0;
    case FieldKind::kMode:
      if (value > f.limit) value = f.limit;
      // With limit 5, mode 3 travels as 4 and a 9, first cut to 5, as 6; the number 1 is never
      // sent.
      return value == 0 ? 0 : value + 1;
    case FieldKind::kClamped:
      // The signed view makes 0xFFFFFFFF count as -1, which gives 0 and not the limit. Unlike a
      // mode, the clamped result is not stored back into the list.
      return static_cast<std::uint32_t>(std::clamp(static_cast<std::int32_t>(value), 0,
                                                   static_cast<std::int32_t>(f.limit)));
  }
  return 0;
}

std::uint32_t UnpackField(const FlagField& f, std::uint32_t word) {
  switch (f.kind) {
    case FieldKind::kCoded:
      // Order decides where codes overlap: in field 3 of 0x010 the word 0x1100 matches bit 8 first
      // and reads as 2.
      for (std::uint8_t i = 0; i < f.codeCount; ++i)
        if ((word & f.codes[i].test) == f.codes[i].bits) return f.codes[i].value;
      return 0;
    case FieldKind::kNonzero:
      return (word & Bit(f.bit)) != 0 ? 1 : 0;
    case FieldKind::kInverted:
      return (word & Bit(f.bit)) == 0 ? 1 : 0;
    case FieldKind::kMode: {
      const std::uint32_t low = word & f.mask;
      // With limit 5, low bytes 2 to 6 give modes 1 to 5; 1 and anything from 7 up read as 0.
      return low >= 2 && low <= f.limit + 1 ? low - 1 : 0;
    }
    case FieldKind::kClamped:
      return word & f.mask;
  }
  return 0;
}

}  // namespace

std::uint32_t Pack(const FlagLayout& layout, FieldList& fields) {
  std::uint32_t word = 0;
  for (std::size_t i = 0; i < layout.fields.size(); ++i) word |= PackField(layout.fields[i], fields[i]);
  return word;
}

FieldList Unpack(const FlagLayout& layout, std::uint32_t word) {
  FieldList fields;
  for (std::size_t i = 0; i < layout.fields.size(); ++i) fields[i] = UnpackField(layout.fields[i], word);
  return fields;
}

void PutField(const FlagLayout& layout, FieldList& fields, std::size_t index, std::int64_t held) {
  // A negative value keeps its low bits: -1 in a byte field becomes 255, which a field that only
  // the value 1 sets then packs as 0.
  fields[index] = static_cast<std::uint32_t>(held) & WidthMask(layout.fields[index].widthBits);
}

namespace layouts {
// Each layout only refers to its table above. The 18 fields of 0x01F fill a FieldList completely,
// so a longer table needs kMaxFlagFields raised first.
const FlagLayout kReg002{"0x002", kFields002};
const FlagLayout kReg003{"0x003", kFields003};
const FlagLayout kReg004{"0x004", kFields004};
const FlagLayout kReg00F{"0x00F", kFields00F};
const FlagLayout kReg010{"0x010", kFields010};
const FlagLayout kReg01F{"0x01F", kFields01F};
const FlagLayout kReg100{"0x100", kFields100};
const FlagLayout kReg126{"0x126", kFields126};
const FlagLayout kReg13B{"0x13B", kFields13B};
const FlagLayout kAxisFlags{"axis", kFieldsAxis};
}  // namespace layouts

}  // namespace kx::params
