// The field table of VendorParaRecord: six axes of nineteen fields, the general fields
// 0x400-0x42C and 0x500-0x513, the 0x01F block, and the held values without identifier.
#include <array>

#include "params/accessors.h"
#include "params/field_rows.h"

namespace kx::params {
namespace {

using namespace rows;
using rules::kIntegerAsReal;
using rules::kScaled1000;

// H marks values held in 16 bits, which the user table needs for a single row and so spells out
// there.
constexpr Record V = Record::kVendor;
constexpr HeldAs R = HeldAs::kReal;
constexpr HeldAs I = HeldAs::kInt32;
constexpr HeldAs H = HeldAs::kInt16;

// One per-axis offset; steps are relative to the axis's first step.
struct AxisOffsetRow {
  // Added to the axis's identifier base, so it must stay unique within kAxisOffsetRows.
  std::uint16_t offset;
  HeldAs held;
  double initial;
  bool inFlagWord;
  std::uint8_t flagField;     // when inFlagWord
  // Relative to the axis's register block; AxisReg turns it into an address.
  std::uint16_t registerOffset;  // otherwise
  // Null for flag rows. AxisRow dereferences it just for rows with a register of their own, which
  // must therefore set it.
  const RegisterRule* rule;
  Accept accept;
  // Upload step within the axis, 0 to 10; step 0 is the flag word.
  int up;
  // Download step within the axis, 0 to 11. Step 1 is the write of the flag word, so no row may
  // name it.
  int down;
};

// Both steps are 0 because the flag word opens each axis's sequence, and all its flags travel
// together.
constexpr AxisOffsetRow Flagged(std::uint16_t offset, double initial, std::uint8_t field, Accept accept) {
  return {offset, I, initial, true, field, kAxisFlagOffset, nullptr, accept, 0, 0};
}
// The row keeps the address of rule, so pass a named constant with static lifetime, not a
// temporary.
constexpr AxisOffsetRow Scaled(std::uint16_t offset, double initial, std::uint16_t reg, int up, int down,
                               const RegisterRule& rule = kScaled1000) {
  return {offset, R, initial, false, 0, reg, &rule, kAnyValue, up, down};
}

// Upload: s = 11 (axis - 1), flag word at s; download: s = 12 (axis - 1), flag word at s, s + 1.
constexpr AxisOffsetRow kAxisOffsetRows[kAxisOffsets] = {
    Flagged(0, 0, 1, kExact01),
    Flagged(1, 0, 2, kExact01),
    Flagged(2, 0, 0, kExact01),
    Scaled(3, 0.35, 0x1, 1, 2, rules::kScaled1000000),
    Scaled(4, 1000.0, 0x6, 5, 6),
    Scaled(5, 1000.0, 0x3, 2, 3),
    Scaled(6, 5.0, 0x4, 3, 4),
    Scaled(7, 8000.0, 0x5, 4, 5),
    Scaled(8, 5000.0, 0x9, 8, 9),
    Flagged(9, 0, 4, kExact01),
    Flagged(10, 1, 6, kExact01),
    Scaled(11, 0, 0xA, 9, 10),
    Flagged(12, 0, 3, kExact01),
    Scaled(13, 5.0, 0x7, 6, 7),
    Scaled(14, 3000.0, 0x8, 7, 8),
    Flagged(15, 0, 7, kAnyValue),
    Flagged(16, 0, 8, kAnyValue),
    Flagged(17, 0, 9, kAnyValue),
    {18, I, 0, false, 0, 0xE, &rules::kClamped0To5, TruncClamp(0, 7), 10, 11},
};

// axis counts from 1. For axis 2, offset 4 becomes the second identifier base plus 4, upload step
// 11 + 5 = 16 and download step 12 + 6 = 18.
constexpr FieldRow AxisRow(int axis, const AxisOffsetRow& o) {
  const std::int32_t id = kAxisIdBases[axis - 1] + o.offset;
  // An axis has ten registers besides its flag word, which makes 11 reads. Six axes fill upload
  // steps 0 to 65, and the general rows go on from 66.
  const int up = 11 * (axis - 1) + o.up;
  // The flag word costs a read and a write here, hence 12 steps an axis. Six axes fill download
  // steps 0 to 71, and the general rows go on from 72.
  const int down = 12 * (axis - 1) + o.down;
  if (o.inFlagWord) {
    // Field 5 of this word is filled by the user table, so the word is merged rather than rebuilt
    // from zero.
    const FlagPlace place{AxisReg(axis, kAxisFlagOffset), &layouts::kAxisFlags, o.flagField, Take::kIsOne, Put::kHeld,
                        Merge::kReadChangeWrite};
    return Flag(id, o.held, o.initial, place, o.accept, up, down, V);
  }
  return Reg(id, o.held, o.initial, AxisReg(axis, o.registerOffset), *o.rule, o.accept, up, down, V);
}

// Fields 1 to 4 of this word belong to the user table and survive through the merge.
constexpr FlagPlace In010(std::uint8_t field, Take take) {
  return {0x010, &layouts::kReg010, field, take, Put::kHeld, Merge::kReadChangeWrite};
}
// The rows leave gaps in this word, such as fields 3 and 4; reading it first keeps whatever the
// controller has there.
constexpr FlagPlace In004(std::uint8_t field) {
  return {0x004, &layouts::kReg004, field, Take::kIsOne, Put::kHeld, Merge::kReadChangeWrite};
}
// The held value is put as it is, which suits these rows because each of them accepts exactly 0 or
// 1.
constexpr FlagPlace In126(std::uint8_t flag) {
  return {0x126, &layouts::kReg126, flag, Take::kAsRead, Put::kHeld, Merge::kReadChangeWrite};
}
// Flag 3, the user field 0x1516, accepts any value, so the put must reduce it to a flag: a held 5
// goes out as 1.
constexpr FlagPlace In13B(std::uint8_t flag) {
  return {0x13B, &layouts::kReg13B, flag, Take::kNonzero, Put::kOneIfNonzero, Merge::kReadChangeWrite};
}
// As in the user table, limit goes with Take::kAtMost; 0x501 passes 3 to match its Range(0, 3).
// The other rows leave it 0.
constexpr FlagPlace In100(std::uint8_t field, Take take, std::uint8_t limit = 0) {
  return {0x100, &layouts::kReg100, field, take, Put::kHeld, Merge::kReadChangeWrite, limit};
}
// Nothing is read before the write, so a bit without a row would go out as 0. That is why fields
// 4, 5, 12 and 13 have hidden rows below.
constexpr FlagPlace In002(std::uint8_t entry) {
  return {0x002, &layouts::kReg002, entry, Take::kAsRead, Put::kHeld, Merge::kWholeWord};
}
// Built from zero out of fields 0 to 5, in one download step.
constexpr FlagPlace In003(std::uint8_t field) {
  return {0x003, &layouts::kReg003, field, Take::kAsRead, Put::kHeld, Merge::kWholeWord};
}
// Also built from zero; flags 0 to 17 each have a row, and a removed row would clear its flag at
// the next download.
constexpr FlagPlace In01F(std::uint8_t flag) {
  return {0x01F, &layouts::kReg01F, flag, Take::kAsRead, Put::kHeld, Merge::kWholeWord};
}

// The register and its rule both follow from the column, so a laser row cannot pair an address
// with the wrong conversion. The lasers' steps interleave by register and not by identifier.
constexpr FieldRow Laser(std::int32_t id, double initial, int laser, LaserColumn column, int up, int down) {
  return Reg(id, R, initial, LaserRegister(laser, column), LaserRule(column), kAnyValue, up, down, V);
}

// Used by 0x42B, whose stored unit differs from the identifier's: 2 hours are held as 7200
// seconds.
constexpr Accept kHours{AcceptKind::kHours, 0, 0};
// For the hidden rows. They take part in both transfers, so a download sends back what the last
// upload stored, or the row's initial value if there was none.
constexpr Accept kHeldOnly{AcceptKind::kNotSettable, 0, 0};

// As in the user table, the step numbers and not the row order decide the sequence, and the rows
// of one word must agree on both steps. A merged word reserves the step after its download step:
// 0x010 has 74 and 75, so 0x126 starts at 76. A whole word such as 0x002 takes just 106, and 107
// is free for the next register.
constexpr FieldRow kGeneralRows[] = {
    Flag(0x400, H, 0, In010(7, Take::kNonzero), kExact01, 66, 74, V),
    Flag(0x401, I, 0, In010(0, Take::kAsRead), Range(0, 2), 66, 74, V),
    Reg(0x402, R, 0, 0x016, kScaled1000, kAnyValue, 76, 87, V),
    Flag(0x403, I, 1, In010(5, Take::kNonzero), kExact01, 66, 74, V),
    Flag(0x404, I, 0, In010(6, Take::kNonzero), kExact01, 66, 74, V),
    Laser(0x405, 0, 1, LaserColumn::kPlain1, 71, 82),
    Laser(0x406, 0, 2, LaserColumn::kPlain1, 73, 85),
    Laser(0x407, 100.0, 1, LaserColumn::kPlain2, 70, 83),
    Laser(0x408, 100.0, 2, LaserColumn::kPlain2, 72, 86),
    Laser(0x409, 100.0, 1, LaserColumn::kScaled, 74, 81),
    Laser(0x40A, 100.0, 2, LaserColumn::kScaled, 75, 84),
    Laser(0x40B, 5000.0, 1, LaserColumn::kPlain3, 77, 88),
    Laser(0x40C, 5000.0, 2, LaserColumn::kPlain3, 78, 89),
    Laser(0x40D, 0.5, 1, LaserColumn::kTenths, 79, 90),
    Laser(0x40E, 0.5, 2, LaserColumn::kTenths, 80, 91),
    Flag(0x40F, I, 0, In004(9), kExact01, 97, 104, V),
    Flag(0x410, I, 0, In004(10), kExact01, 97, 104, V),
    Flag(0x411, I, 0, In004(5), kExact01, 97, 104, V),
    Flag(0x412, I, 0, In004(6), kExact01, 97, 104, V),
    Flag(0x413, I, 0, In126(5), kExact01, 67, 76, V),
    Flag(0x414, I, 0, In126(6), kExact01, 67, 76, V),
    Laser(0x415, 0, 3, LaserColumn::kPlain1, 82, 93),
    Laser(0x416, 0, 4, LaserColumn::kPlain1, 87, 98),
    Laser(0x417, 100.0, 3, LaserColumn::kPlain2, 81, 94),
    Laser(0x418, 100.0, 4, LaserColumn::kPlain2, 86, 99),
    Laser(0x419, 100.0, 3, LaserColumn::kScaled, 83, 92),
    Laser(0x41A, 100.0, 4, LaserColumn::kScaled, 88, 97),
    Laser(0x41B, 5000.0, 3, LaserColumn::kPlain3, 84, 95),
    Laser(0x41C, 5000.0, 4, LaserColumn::kPlain3, 89, 100),
    Laser(0x41D, 0.5, 3, LaserColumn::kTenths, 85, 96),
    Laser(0x41E, 0.5, 4, LaserColumn::kTenths, 90, 101),
    Flag(0x41F, I, 0, In126(3), kExact01, 67, 76, V),
    Flag(0x420, I, 0, In126(4), kExact01, 67, 76, V),
    Flag(0x421, I, 0, In004(13), kExact01, 97, 104, V),
    Flag(0x422, I, 0, In004(14), kExact01, 97, 104, V),
    Flag(0x423, H, 0, In002(8), TruncClamp(0, 1), 98, 106, V),
    Flag(0x424, H, 0, In002(9), TruncClamp(0, 1), 98, 106, V),
    Flag(0x425, H, 0, In002(10), TruncClamp(0, 1), 98, 106, V),
    Flag(0x426, H, 0, In002(11), TruncClamp(0, 1), 98, 106, V),
    Flag(0x427, I, 0, In002(0), kOneIfNonzero, 98, 106, V),
    Flag(0x428, I, 0, In002(1), kOneIfNonzero, 98, 106, V),
    Flag(0x429, I, 0, In002(2), kOneIfNonzero, 98, 106, V),
    Flag(0x42A, I, 0, In002(3), kOneIfNonzero, 98, 106, V),
    // Held in seconds; the identifier's value is in hours.
    Reg(0x42B, I, 0, 0x13A, rules::kPlain, kHours, 99, 107, V),
    Flag(0x42C, I, 0, In004(12), kOneIfNonzero, 97, 104, V),
    Reg(0x500, H, 0, 0x060, rules::kSelector, Range(0, 2), 100, 73, V),
    Flag(0x501, H, 0, In100(1, Take::kAtMost, 3), Range(0, 3), 101, 102, V),
    Flag(0x502, H, 0, In100(0, Take::kIsOne), Range(0, 1), 101, 102, V),
    Reg(0x503, R, 0, 0x10D, kIntegerAsReal, kAnyValue, 102, 72, V),
    Flag(0x504, I, 0, In004(0), kExact01, 97, 104, V),
    Flag(0x505, I, 0, In004(1), kExact01, 97, 104, V),
    Flag(0x506, I, 0, In004(2), kExact01, 97, 104, V),
    Reg(0x507, R, 50.0, kFiveSetRegisters[0], kScaled1000, kAnyValue, 91, 108, V),
    Reg(0x508, R, 50.0, kFiveSetRegisters[1], kScaled1000, kAnyValue, 92, 109, V),
    Reg(0x509, R, 50.0, kFiveSetRegisters[2], kScaled1000, kAnyValue, 93, 110, V),
    Flag(0x50A, H, 0, In003(0), TruncClamp(0, 3), 96, 113, V),
    Flag(0x50B, H, 0, In003(1), TruncClamp(0, 1), 96, 113, V),
    Flag(0x50C, I, 0, In003(2), kOneIfNonzero, 96, 113, V),
    Flag(0x50D, I, 0, In003(3), kOneIfNonzero, 96, 113, V),
    Flag(0x50E, I, 0, In003(4), kOneIfNonzero, 96, 113, V),
    Flag(0x50F, I, 0, In003(5), kOneIfNonzero, 96, 113, V),
    Flag(0x510, I, 0, In13B(0), kOneIfNonzero, 68, 78, V),
    Flag(0x511, I, 0, In13B(1), kOneIfNonzero, 68, 78, V),
    Flag(0x512, I, 0, In13B(2), kOneIfNonzero, 68, 78, V),
    // The user field 0x1516 travels in flag 3 of the same word.
    Flag(0x1516, I, 0, In13B(3), kAnyValue, 68, 78, Record::kUser),
    Reg(0x513, R, 0, 0x133, kScaled1000, kAnyValue, 69, 80, V),
    // The 0x01F block: flags A and B, then 0x6k0..0x6k3 for groups k = 1..4.
    Flag(0x600, I, 0, In01F(0), kOneIfNonzero, 103, 114, V),
    Flag(0x601, I, 0, In01F(1), kOneIfNonzero, 103, 114, V),
    Flag(0x610, I, 0, In01F(2), kOneIfNonzero, 103, 114, V),
    Flag(0x620, I, 0, In01F(3), kOneIfNonzero, 103, 114, V),
    Flag(0x630, I, 0, In01F(4), kOneIfNonzero, 103, 114, V),
    Flag(0x640, I, 0, In01F(5), kOneIfNonzero, 103, 114, V),
    Flag(0x611, I, 0, In01F(6), kOneIfNonzero, 103, 114, V),
    Flag(0x621, I, 0, In01F(7), kOneIfNonzero, 103, 114, V),
    Flag(0x631, I, 0, In01F(8), kOneIfNonzero, 103, 114, V),
    Flag(0x641, I, 0, In01F(9), kOneIfNonzero, 103, 114, V),
    Flag(0x612, I, 0, In01F(10), kOneIfNonzero, 103, 114, V),
    Flag(0x622, I, 0, In01F(11), kOneIfNonzero, 103, 114, V),
    Flag(0x632, I, 0, In01F(12), kOneIfNonzero, 103, 114, V),
    Flag(0x642, I, 0, In01F(13), kOneIfNonzero, 103, 114, V),
    Flag(0x613, I, 0, In01F(14), kOneIfNonzero, 103, 114, V),
    Flag(0x623, I, 0, In01F(15), kOneIfNonzero, 103, 114, V),
    Flag(0x633, I, 0, In01F(16), kOneIfNonzero, 103, 114, V),
    Flag(0x643, I, 0, In01F(17), kOneIfNonzero, 103, 114, V),
    // Carried from upload to download unchanged; no identifier reaches them.
    Flag(hidden::kVendorFlag002Bit4, I, 0, In002(4), kHeldOnly, 98, 106, V),
    Flag(hidden::kVendorFlag002Bit5, I, 0, In002(5), kHeldOnly, 98, 106, V),
    Flag(hidden::kVendorFlag002Bit12, H, 0, In002(12), kHeldOnly, 98, 106, V),
    Flag(hidden::kVendorFlag002Bit13, H, 0, In002(13), kHeldOnly, 98, 106, V),
    Reg(hidden::kVendorSet4, R, 50.0, kFiveSetRegisters[3], kScaled1000, kHeldOnly, 94, 111, V),
    Reg(hidden::kVendorSet5, R, 50.0, kFiveSetRegisters[4], kScaled1000, kHeldOnly, 95, 112, V),
    Flag(hidden::kVendorFlag100Field8, HeldAs::kByte, 0, In100(8, Take::kIsOne), kHeldOnly, 101, 102, V),
};

constexpr std::size_t kGeneralCount = sizeof(kGeneralRows) / sizeof(kGeneralRows[0]);
// 6 axes of 19 offsets give 114 rows.
constexpr std::size_t kAxisRowCount = std::size_t{6} * kAxisOffsets;

// Joins the axis rows and the general rows into one array of exactly their number. As kVendorRows
// is constexpr this runs at compile time, where an index past the end is a compile error.
constexpr std::array<FieldRow, kAxisRowCount + kGeneralCount> BuildRows() {
  std::array<FieldRow, kAxisRowCount + kGeneralCount> all{};
  std::size_t n = 0;
  // Starts at 1 because AxisRow subtracts 1 to index the identifier bases. Axis 1 fills rows 0 to
  // 18, axis 2 rows 19 to 37, and the general rows start at 114.
  for (int axis = 1; axis <= 6; ++axis)
    for (const auto& o : kAxisOffsetRows) all[n++] = AxisRow(axis, o);
  for (const auto& row : kGeneralRows) all[n++] = row;
  return all;
}

constexpr auto kVendorRows = BuildRows();

// Rewriting these two registers last makes the controller take its parameters.
constexpr std::uint16_t kClosing[] = {wire::kRegParametersTakenA, wire::kRegParametersTakenB};

// The rows end at upload step 103 and download step 114. Each of the two closing registers is then
// read and written back, which adds steps 115 to 118 and gives 119. Adding a row with a new step
// means raising these counts and moving the steps behind it.
const FieldTable kVendorTable{Record::kVendor, kVendorRows, kClosing, 104, 119};

}  // namespace

const FieldTable& VendorFieldTable() { return kVendorTable; }

}  // namespace kx::params
