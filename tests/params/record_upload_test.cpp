// Uploads of the parameter records from a simulator holding non-default values, read
// back field by field by identifier.
#include <gtest/gtest.h>

#include "kxlib.h"
#include "params/para_records.h"
#include "register_frames.h"
#include "support/sim_session.h"
#include "session/session.h"

namespace kx::params::test {
namespace {

// Puts raw words into the simulator's registers, runs an upload through the C interface, and
// checks what the parameter records then hold. Fields with a public identifier are read back with
// KX_GetMachinePara, while the few others are read straight from the process record. The last two
// tests follow the upload with a download, to show that a record carries values back unchanged.
// Registers must be loaded before the upload, because the upload is what copies them into the
// record.
struct Held {
  std::uint16_t address;
  std::uint32_t raw;
};

struct Expect {
  std::int32_t id;
  double value;
};

class RecordUpload : public kx::test::SimSession {
 protected:
  void SetUp() override { ASSERT_EQ(StartSim(), 0u); }
  void Load(std::initializer_list<Held> registers) {
    for (const auto& r : registers) Sim().SetRegister(r.address, r.raw);
  }
  static void ExpectFields(std::initializer_list<Expect> fields) {
    for (const auto& f : fields) {
      double value = -4242;
      ASSERT_EQ(KX_GetMachinePara(f.id, &value), 0) << std::hex << f.id;
      EXPECT_EQ(value, f.value) << "identifier 0x" << std::hex << f.id;
    }
  }
  static double Hidden(Record record, std::int32_t id) {
    return *kx::session::DefaultState().Parameters().Of(record).HeldById(id);
  }
};

// An upload stores what the controller reports without the limits KX_SetMachinePara applies: 0x14C
// = 100001 arrives as 100001 although a set stops at 100000, 0x161 = 0xFFFFFFF6 stays -10 although
// a set takes the magnitude, and 0x00F = 0x800C gives bit 15 to 0x151B and 12 to 0x151C although a
// set stops at 7. One register can also feed two identifiers: 0x11F = 2500 reads as 2.5 through
// 0x1508 and 25 through 0x1505.
TEST_F(RecordUpload, UserRecordTakesEveryRegister) {
  Load({
      {0x005, 1500}, {0x10A, static_cast<std::uint32_t>(-2000)}, {0x103, 1}, {0x101, 123456}, {0x109, 7},
      {0x102, 1000}, {0x11A, 150}, {0x11C, 0xFFFFFFFF}, {0x11B, 42},
      // 0x010: bits 8 and 12 (0x1006 = 2), 9, 11, 10; vendor bits 15, 0, 13.
      {0x010, 0xBF01},
      {0x124, 2500}, {0x134, 500}, {0x125, 99000}, {0x135, 1}, {0x00E, 12345}, {0x00B, 805},
      {0x122, 0xFFFFFFFE}, {0x137, 150}, {0x00C, 30000},
      {0x140, 1000}, {0x142, 2000}, {0x144, 3000}, {0x146, 4000},
      {0x020, 0}, {0x030, 0xBFFF}, {0x040, 0x4000}, {0x050, 0x4000}, {0x080, 0xFFFF}, {0x090, 0},
      // 0x100: bits 14 and 15 (3), bit 3 (1), bit 11, bit 13 clear.
      {0x100, 0xC808},
      {0x10F, 1}, {0x10B, 5000}, {0x107, 12}, {0x180, 0x1FF}, {0x10E, 6000},
      {0x02B, static_cast<std::uint32_t>(-2000)}, {0x03B, 1}, {0x313, static_cast<std::uint32_t>(-1000)},
      {0x117, 4}, {0x12E, 8}, {0x11F, 2500}, {0x121, 10},
      {0x141, 11000}, {0x143, 12000}, {0x145, 13000}, {0x147, 14000},
      // 0x126: bits 0, 8 and 15 (0x150D = 0); vendor bits 3 and 5.
      {0x126, 0x8129},
      {0x31C, 77}, {0x21F, 9}, {0x13F, 0xFFFFFFFF}, {0x138, 0xFFFFFFFF}, {0x139, 3}, {0x118, 5}, {0x119, 6},
      {0x1A4, 123},
      // 0x13B: bits 3 and 10; vendor bits 0 and 2.
      {0x13B, 0x040D},
      {0x14C, 100001}, {0x161, 0xFFFFFFF6}, {0x00F, 0x800C}, {0x115, 1}, {0x116, 2}, {0x12D, 3},
  });
  Sim().ClearFrames();
  ASSERT_EQ(KX_UploadUserPara(), 0);
  // One read for each of the 62 registers loaded above; a word that packs several fields, such as
  // 0x010, is read once.
  EXPECT_EQ(RegisterOps(Sim().Frames()).size(), 62u);
  ExpectFields({
      {0x1000, 1500 * 0.001}, {0x1001, -2000 * 0.001}, {0x1002, 0.001}, {0x1003, 123456 * 0.001},
      {0x1004, 7 * 0.001}, {0x1005, 1.0}, {0x1008, 150}, {0x1009, -1}, {0x100A, 42},
      {0x1006, 2}, {0x1007, 1}, {0x1500, 1}, {0x1105, 1},
      {0x1100, 2.5}, {0x1101, 0.5}, {0x1102, 99}, {0x1103, 0.001}, {0x1104, 12345 * 0.001},
      {0x1106, 80.5}, {0x1107, -2}, {0x1108, 150}, {0x1300, 30},
      {0x1305, 1}, {0x1306, 2}, {0x1307, 3}, {0x1308, 4},
      {0x1301, 0}, {0x1302, 0}, {0x1303, 1}, {0x1304, 1}, {0x1309, 1}, {0x130A, 0},
      {0x1501, 3}, {0x1400, 1}, {0x1202, 1}, {0x1204, 1},
      {0x1401, 0.001}, {0x1200, 5}, {0x1201, 12}, {0x1502, 6}, {0x1503, -2}, {0x1504, 0.001},
      {0x1521, -1}, {0x1203, 4 * 0.001}, {0x1205, 8 * 0.001}, {0x1508, 2.5}, {0x1505, 25}, {0x1506, 10 * 0.001},
      {0x150E, 11}, {0x150F, 12}, {0x1510, 13}, {0x1511, 14},
      {0x1507, 1}, {0x150B, 1}, {0x150D, 0}, {0x1520, 0},
      {0x1509, 77}, {0x1512, 9}, {0x1513, -1}, {0x150A, -0.001}, {0x150C, 3 * 0.001}, {0x1514, 5 * 0.001},
      {0x1515, 6 * 0.001}, {0x1518, 123}, {0x1516, 1}, {0x1517, 1},
      {0x1519, 100001}, {0x151A, -10}, {0x151B, 1}, {0x151C, 12},
      {0x151D, 0.001}, {0x151E, 2 * 0.001}, {0x151F, 3 * 0.001},
  });
  // Register 0x180 held 0x1FF, and only its low eight bits are kept.
  EXPECT_EQ(Hidden(Record::kUser, hidden::kUserByte180), 0xFF);
  // The vendor record is not touched by the user upload.
  ExpectFields({{0x400, 0}, {0x403, 1}, {0x41F, 0}, {0x510, 0}});
}

// The register bases and the identifier bases both jump after the fourth axis, to 0x080 and 0x700,
// so the two tables must stay in the same order. Alternating the flag words between axes shows
// that a flag is taken from its own axis: on even axes only offsets 0 and 17 read 1, and bit 14,
// set there too, must not leak into a vendor field.
TEST_F(RecordUpload, VendorAxesTakeTheirRegisters) {
  const std::uint16_t bases[] = {0x020, 0x030, 0x040, 0x050, 0x080, 0x090};
  const std::int32_t ids[] = {0x000, 0x100, 0x200, 0x300, 0x700, 0x800};
  for (int a = 1; a <= 6; ++a) {
    const std::uint16_t b = bases[a - 1];
    // Odd axes: every flag bit; even axes: bits 9 and 4 and field 5 (bit 14, a user field).
    Sim().SetRegister(b, a % 2 ? 0xFFFF : 0x4210);
    // The value names its axis and register, so a swapped read cannot pass: axis 2, register
    // offset 0x3 holds 2003 and must appear as 2.003 at identifier offset 5.
    for (int off : {0x1, 0x3, 0x4, 0x5, 0x6, 0x7, 0x8, 0x9, 0xA})
      Sim().SetRegister(static_cast<std::uint16_t>(b + off), static_cast<std::uint32_t>(a * 1000 + off));
    // 7 is above the range of this register's rule, which limits the value to 5 on reading; offset
    // 18 is therefore expected to be 5.
    Sim().SetRegister(static_cast<std::uint16_t>(b + 0xE), 7);
  }
  ASSERT_EQ(KX_UploadVendorPara(), 0);
  for (int a = 1; a <= 6; ++a) {
    const std::int32_t id = ids[a - 1];
    const bool odd = a % 2 != 0;
    const auto scaled = [a](int off) { return (a * 1000 + off) * 0.001; };
    ExpectFields({
        {id + 0, 1}, {id + 1, odd ? 1.0 : 0.0}, {id + 2, odd ? 1.0 : 0.0}, {id + 9, odd ? 1.0 : 0.0},
        {id + 10, odd ? 1.0 : 0.0}, {id + 12, odd ? 1.0 : 0.0}, {id + 15, odd ? 1.0 : 0.0},
        {id + 16, odd ? 1.0 : 0.0}, {id + 17, 1},
        {id + 3, (a * 1000 + 1) * 0.000001}, {id + 5, scaled(0x3)}, {id + 6, scaled(0x4)}, {id + 7, scaled(0x5)},
        {id + 4, scaled(0x6)}, {id + 13, scaled(0x7)}, {id + 14, scaled(0x8)}, {id + 8, scaled(0x9)},
        {id + 11, scaled(0xA)}, {id + 18, 5},
    });
  }
}

// Several words are decoded by special rules. 0x060 = 0x1155 is the code for 1 in 0x500, 0x13A =
// 7200 seconds is 2.0 hours in 0x42B, bit 2 of 0x003 gives 3 in 0x50A, and bits 1 and 2 of 0x100
// together give 3 in 0x501. Bit 3 of 0x13B fills 0x1516, a user field that the vendor upload
// refreshes as well. Tenths are expected as 7 * 0.1 because that product is not the same double as
// 0.7.
TEST_F(RecordUpload, VendorGeneralFieldsTakeTheirRegisters) {
  Load({
      {0x010, 0xC002}, {0x126, 0x0050}, {0x13B, 0x000A}, {0x133, 2000},
      {0x013, 55}, {0x012, 0xFFFFFFFF}, {0x019, 66}, {0x018, 3}, {0x011, 1500}, {0x017, 2500}, {0x016, 100},
      {0x01A, 4000}, {0x01C, 4100}, {0x01B, 7}, {0x01D, 9},
      {0x064, 31}, {0x063, 32}, {0x065, 33000}, {0x066, 34}, {0x067, 35},
      {0x069, 41}, {0x068, 42}, {0x06A, 43000}, {0x06B, 44}, {0x06C, 45},
      {0x01E, 1000}, {0x077, 2000}, {0x078, 3000}, {0x079, 4000}, {0x07A, 5000},
      {0x003, 0x1504}, {0x004, 0x622D}, {0x002, 0x2919}, {0x13A, 7200}, {0x060, 0x1155}, {0x100, 0x0407},
      {0x10D, static_cast<std::uint32_t>(-100)}, {0x01F, 0x19042},
  });
  ASSERT_EQ(KX_UploadVendorPara(), 0);
  ExpectFields({
      {0x400, 1}, {0x401, 2}, {0x403, 0}, {0x404, 1},
      {0x420, 1}, {0x414, 1}, {0x413, 0}, {0x41F, 0},
      {0x510, 0}, {0x511, 1}, {0x512, 0}, {0x1516, 1}, {0x513, 2},
      {0x407, 55}, {0x405, -1}, {0x408, 66}, {0x406, 3}, {0x409, 1.5}, {0x40A, 2.5}, {0x402, 100 * 0.001},
      {0x40B, 4000}, {0x40C, 4100}, {0x40D, 7 * 0.1}, {0x40E, 9 * 0.1},
      {0x417, 31}, {0x415, 32}, {0x419, 33}, {0x41B, 34}, {0x41D, 35 * 0.1},
      {0x418, 41}, {0x416, 42}, {0x41A, 43}, {0x41C, 44}, {0x41E, 45 * 0.1},
      {0x507, 1}, {0x508, 2}, {0x509, 3},
      {0x50A, 3}, {0x50B, 1}, {0x50C, 0}, {0x50D, 1}, {0x50E, 0}, {0x50F, 1},
      {0x411, 1}, {0x421, 1}, {0x504, 1}, {0x506, 1}, {0x40F, 1}, {0x42C, 1},
      {0x412, 0}, {0x422, 0}, {0x505, 0}, {0x410, 0},
      {0x427, 1}, {0x428, 0}, {0x429, 0}, {0x42A, 1}, {0x423, 1}, {0x424, 0}, {0x425, 0}, {0x426, 1},
      {0x42B, 2.0}, {0x500, 1}, {0x502, 1}, {0x501, 3}, {0x503, -100},
      {0x600, 1}, {0x601, 0}, {0x610, 1}, {0x621, 1}, {0x642, 1}, {0x643, 1}, {0x611, 0}, {0x620, 0},
  });
  // These five values are read from the record itself: 0x079 and 0x07A in thousandths, bits 4 and
  // 13 of 0x002, and bit 10 of 0x100.
  EXPECT_EQ(Hidden(Record::kVendor, hidden::kVendorSet4), 4.0);
  EXPECT_EQ(Hidden(Record::kVendor, hidden::kVendorSet5), 5.0);
  EXPECT_EQ(Hidden(Record::kVendor, hidden::kVendorFlag002Bit4), 1);
  EXPECT_EQ(Hidden(Record::kVendor, hidden::kVendorFlag002Bit13), 1);
  EXPECT_EQ(Hidden(Record::kVendor, hidden::kVendorFlag100Field8), 1);
}

// Covers values that must survive in the record between an upload and a later download, including
// a negative one: 0xFFFFF060 is -4000, held as -4.0 and sent as the same 32 bits.
TEST_F(RecordUpload, VendorRecordCarriesItsHeldValuesToTheNextDownload) {
  Load({{0x002, 0xFFFF}, {0x079, 4000}, {0x07A, 0xFFFFF060}, {0x100, 0x0400}});
  ASSERT_EQ(KX_UploadVendorPara(), 0);
  // Clearing the registers after the upload proves that what they hold later came from the record.
  // This matters most for 0x100, which the download reads before writing, so an old bit 10 would
  // otherwise be carried over.
  Load({{0x002, 0}, {0x079, 0}, {0x07A, 0}, {0x100, 0}});
  ASSERT_EQ(KX_DownloadVendorPara(), 0);
  // Bits 6, 7, 14 and 15 of 0x002 are held by no field and go out clear.
  EXPECT_EQ(Sim().GetRegister(0x002), 0x3F3Fu);
  EXPECT_EQ(Sim().GetRegister(0x079), 4000u);
  EXPECT_EQ(Sim().GetRegister(0x07A), 0xFFFFF060u);
  EXPECT_EQ(Sim().GetRegister(0x100) & 0x0400u, 0x0400u);
}

// The scaled value 1234 is held as 1.234 and must truncate back to 1234, not 1233. Bit 13 of 0x100
// and bit 15 of 0x126 are held inverted, so they come back right only if both directions invert
// them. 0x00F = 0x8003 is bit 15 plus 3, within the 0 to 7 that a set accepts.
TEST_F(RecordUpload, UploadThenDownloadGivesTheControllerItsOwnValuesBack) {
  // Values inside every field's rule: the round trip is exact.
  Load({{0x005, 1234}, {0x010, 0x1E00}, {0x100, 0x4810}, {0x126, 0x0181}, {0x13B, 0x0408}, {0x00F, 0x8003},
        {0x030, 0x4000}, {0x14C, 500}, {0x138, 700}});
  ASSERT_EQ(KX_UploadUserPara(), 0);
  Sim().ClearFrames();
  ASSERT_EQ(KX_DownloadUserPara(), 0);
  for (const auto& op : RegisterOps(Sim().Frames()))
    if (op.write) {
      SCOPED_TRACE(::testing::Message() << op);
      // Registers the test did not set read 0; written back, they stay what they were.
      EXPECT_EQ(Sim().GetRegister(op.address), op.value);
    }
  EXPECT_EQ(Sim().GetRegister(0x005), 1234u);
  EXPECT_EQ(Sim().GetRegister(0x010), 0x1E00u);
  EXPECT_EQ(Sim().GetRegister(0x100), 0x4810u);
  EXPECT_EQ(Sim().GetRegister(0x126), 0x0181u);
  EXPECT_EQ(Sim().GetRegister(0x13B), 0x0408u);
  EXPECT_EQ(Sim().GetRegister(0x00F), 0x8003u);
  EXPECT_EQ(Sim().GetRegister(0x030), 0x4000u);
  EXPECT_EQ(Sim().GetRegister(0x14C), 500u);
  EXPECT_EQ(Sim().GetRegister(0x138), 700u);
}

}  // namespace
}  // namespace kx::params::test
