// The field table of UserParaRecord.
#include "params/field_rows.h"

namespace kx::params {
namespace {

using namespace rows;
using rules::kIntegerAsReal;
using rules::kMagnitude1000;
using rules::kPlain;
using rules::kScaled1000;

constexpr Record U = Record::kUser;
constexpr HeldAs R = HeldAs::kReal;
constexpr HeldAs I = HeldAs::kInt32;

// The last two arguments are step numbers counted from 0, upload first. Scaled(0x1100, 10.0,
// 0x124, 10, 11) is upload step 10 and download step 11.
constexpr FieldRow Scaled(std::int32_t id, double initial, std::uint16_t address, int up, int down) {
  return Reg(id, R, initial, address, kScaled1000, kAnyValue, up, down, U);
}
constexpr FieldRow Plain(std::int32_t id, double initial, std::uint16_t address, Accept accept, int up, int down) {
  return Reg(id, I, initial, address, kPlain, accept, up, down, U);
}
// The vendor table keeps fields 0, 5, 6 and 7 of this word, so a download must read it and change
// just its own fields. limit belongs to Take::kAtMost: 0x1006 passes 2, the top of its Range(0,
// 2), and the two must stay equal.
constexpr FlagPlace In010(std::uint8_t field, Take take, std::uint8_t limit = 0) {
  return {0x010, &layouts::kReg010, field, take, Put::kHeld, Merge::kReadChangeWrite, limit};
}
// put is a parameter because 0x1204 accepts any value but goes out as a flag, while the other rows
// put what they hold. Fields 0, 1 and 8 of this word belong to the vendor table.
constexpr FlagPlace In100(std::uint8_t field, Take take, Put put, std::uint8_t limit = 0) {
  return {0x100, &layouts::kReg100, field, take, put, Merge::kReadChangeWrite, limit};
}
// Field 5 is the one the vendor table leaves out of its own rows for the axis flag word. Without
// the read before the write, a user download would wipe the vendor flags of that axis.
constexpr FlagPlace InAxis(int axis) {
  return {AxisReg(axis, kAxisFlagOffset), &layouts::kAxisFlags, 5, Take::kNonzero, Put::kHeld, Merge::kReadChangeWrite};
}
// Flags 3 to 6 of this word are vendor fields, which the merge preserves.
constexpr FlagPlace In126(std::uint8_t flag) {
  return {0x126, &layouts::kReg126, flag, Take::kAsRead, Put::kOneIfNonzero, Merge::kReadChangeWrite};
}
// Flag 3 is also listed in the vendor table under the same identifier, 0x1516, so both transfers
// move it.
constexpr FlagPlace In13B(std::uint8_t flag) {
  return {0x13B, &layouts::kReg13B, flag, Take::kNonzero, Put::kOneIfNonzero, Merge::kReadChangeWrite};
}
// A whole word is built from zero, with no read before it. Both fields in use therefore have rows
// here, and the download takes one step, 65, instead of two.
constexpr FlagPlace In00F(std::uint8_t field) {
  return {0x00F, &layouts::kReg00F, field, Take::kAsRead, Put::kHeld, Merge::kWholeWord};
}

// 0x1505 is 0x1508 seen times 10.
constexpr FieldRow TenTimes1508() {
  // kNoStep in both directions keeps register 0x11F from being moved twice; the row of 0x1508
  // moves it, at upload step 40 and download step 45.
  FieldRow row = Reg(0x1505, R, 0, 0x11F, kScaled1000, kAnyValue, kNoStep, kNoStep, U);
  row.target.kind = TargetKind::kView;
  row.target.viewFactor = 10.0;
  // Both identifiers share one stored value: 1000.0 held for 0x1508 is 10000.0 seen through
  // 0x1505.
  row.storageId = 0x1508;
  return row;
}

// Rows stand in identifier order; the step numbers alone set the transfer order. Rows of one flag
// word share their steps. A merged word takes two download steps, and its rows name the first:
// 0x010 is read at 9 and written at 10, so no other row may use 10.
constexpr FieldRow kUserRows[] = {
    Scaled(0x1000, 200.0, 0x005, 0, 0),
    Scaled(0x1001, 3000.0, 0x10A, 1, 1),
    Scaled(0x1002, 0, 0x103, 2, 2),
    Scaled(0x1003, 20.0, 0x101, 3, 3),
    Scaled(0x1004, 400.0, 0x109, 4, 4),
    Scaled(0x1005, 3000.0, 0x102, 5, 5),
    Flag(0x1006, I, 0, In010(3, Take::kAtMost, 2), Range(0, 2), 9, 9, U),
    Flag(0x1007, I, 0, In010(1, Take::kIsOne), Range(0, 1), 9, 9, U),
    Plain(0x1008, 100, 0x11A, Range(1, 200), 6, 6),
    Plain(0x1009, 100, 0x11C, Range(1, 200), 7, 7),
    Plain(0x100A, 100, 0x11B, Range(1, 200), 8, 8),
    Scaled(0x1100, 10.0, 0x124, 10, 11),
    Scaled(0x1101, 10.0, 0x134, 11, 12),
    Scaled(0x1102, 10000.0, 0x125, 12, 13),
    Scaled(0x1103, 3000.0, 0x135, 13, 14),
    Scaled(0x1104, 100.0, 0x00E, 14, 15),
    Flag(0x1105, I, 0, In010(4, Take::kIsOne), kExact01, 9, 9, U),
    Reg(0x1106, R, 80.0, 0x00B, rules::kTenthsDivided, kAnyValue, 15, 16, U),
    Reg(0x1107, R, 0, 0x122, kIntegerAsReal, Clamp(0, 100), 16, 17, U),
    Reg(0x1108, R, 80.0, 0x137, kIntegerAsReal, Clamp(0, 200), 17, 18, U),
    Scaled(0x1200, 0, 0x10B, 31, 70),
    Reg(0x1201, R, 0, 0x107, kIntegerAsReal, kAnyValue, 32, 69, U),
    Flag(0x1202, I, 0, In100(9, Take::kAtMost, Put::kHeld, 1), kExact01, 29, 36, U),
    Scaled(0x1203, 0, 0x117, 38, 43),
    Flag(0x1204, I, 0, In100(11, Take::kNonzero, Put::kOneIfNonzero), kAnyValue, 29, 36, U),
    Scaled(0x1205, 0, 0x12E, 39, 44),
    Scaled(0x1300, 20.0, 0x00C, 18, 19),
    Flag(0x1301, I, 1, InAxis(1), kExact01, 23, 24, U),
    Flag(0x1302, I, 1, InAxis(2), kExact01, 24, 26, U),
    Flag(0x1303, I, 0, InAxis(3), kExact01, 25, 28, U),
    Flag(0x1304, I, 0, InAxis(4), kExact01, 26, 30, U),
    Scaled(0x1305, 20.0, 0x140, 19, 20),
    Scaled(0x1306, 20.0, 0x142, 20, 21),
    Scaled(0x1307, 20.0, 0x144, 21, 22),
    Scaled(0x1308, 20.0, 0x146, 22, 23),
    Flag(0x1309, I, 0, InAxis(5), kExact01, 27, 32, U),
    Flag(0x130A, I, 0, InAxis(6), kExact01, 28, 34, U),
    Flag(0x1400, HeldAs::kInt16, 0, In100(2, Take::kAtMost, Put::kHeld, 2), Range(0, 2), 29, 36, U),
    Scaled(0x1401, 0, 0x10F, 30, 39),
    Flag(0x1500, I, 0, In010(2, Take::kIsOne), Range(0, 1), 9, 9, U),
    Flag(0x1501, I, 1, In100(12, Take::kAtMost, Put::kHeld, 3), Range(0, 3), 29, 36, U),
    Scaled(0x1502, 5.0, 0x10E, 34, 38),
    Scaled(0x1503, 0, AxisReg(1, 0xB), 35, 40),
    Scaled(0x1504, 0, AxisReg(2, 0xB), 36, 41),
    TenTimes1508(),
    Scaled(0x1506, 20.0, 0x121, 41, 46),
    Flag(0x1507, I, 0, In126(0), kOneIfNonzero, 46, 58, U),
    Scaled(0x1508, 1000.0, 0x11F, 40, 45),
    Plain(0x1509, 0, 0x31C, kAnyValue, 47, 47),
    Reg(0x150A, R, 0, 0x138, kMagnitude1000, kAnyValue, 50, 48, U),
    Flag(0x150B, I, 0, In126(8), kOneIfNonzero, 46, 58, U),
    Reg(0x150C, R, 0, 0x139, kMagnitude1000, kAnyValue, 51, 49, U),
    Flag(0x150D, I, 0, In126(15), kOneIfNonzero, 46, 58, U),
    Scaled(0x150E, 50.0, 0x141, 42, 50),
    Scaled(0x150F, 50.0, 0x143, 43, 51),
    Scaled(0x1510, 50.0, 0x145, 44, 52),
    Scaled(0x1511, 50.0, 0x147, 45, 53),
    Plain(0x1512, 3, 0x21F, kAnyValue, 48, 54),
    Plain(0x1513, 0, 0x13F, kAnyValue, 49, 55),
    Reg(0x1514, R, 0, 0x118, kMagnitude1000, kAnyValue, 52, 56, U),
    Reg(0x1515, R, 0, 0x119, kMagnitude1000, kAnyValue, 53, 57, U),
    Flag(0x1516, I, 0, In13B(3), kAnyValue, 55, 60, U),
    Flag(0x1517, I, 0, In13B(10), kOneIfNonzero, 55, 60, U),
    Plain(0x1518, 0, 0x1A4, kAnyValue, 54, 62),
    Plain(0x1519, 0, 0x14C, TruncClamp(0, 100000), 56, 63),
    Reg(0x151A, R, 0, 0x161, kIntegerAsReal, Magnitude(1000000), 57, 64, U),
    Flag(0x151B, I, 0, In00F(0), TruncClamp(0, 1), 58, 65, U),
    Flag(0x151C, I, 0, In00F(1), TruncClamp(0, 7), 58, 65, U),
    Scaled(0x151D, 0, 0x115, 59, 66),
    Scaled(0x151E, 0, 0x116, 60, 67),
    Scaled(0x151F, 0, 0x12D, 61, 68),
    Flag(0x1520, I, 0, In126(7), kOneIfNonzero, 46, 58, U),
    Reg(0x1521, R, 0, 0x313, kScaled1000, Magnitude(), 37, 42, U),
    // Refreshed by the upload only.
    Reg(hidden::kUserByte180, HeldAs::kByte, 0, 0x180, rules::kLow8, {AcceptKind::kNotSettable, 0, 0}, 33, kNoStep,
        U),
};

// The two counts are one more than the highest steps, 61 for upload and 70 for download, and must
// follow when a step is added. The empty list means that no closing registers are rewritten.
const FieldTable kUserTable{Record::kUser, kUserRows, {}, 62, 71};

}  // namespace

const FieldTable& UserFieldTable() { return kUserTable; }

}  // namespace kx::params
