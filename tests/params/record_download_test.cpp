// Downloads of the parameter records to the simulator: every register in order with its
// value, and the read-change-write of the words the two records share.
#include <gtest/gtest.h>

#include "kxlib.h"
#include "register_frames.h"
#include "support/sim_session.h"

namespace kx::params::test {
namespace {

class RecordDownload : public kx::test::SimSession {
 protected:
  void SetUp() override {
    ASSERT_EQ(StartSim(), 0u);
    Sim().ClearFrames();
  }
  std::vector<RegOp> Ops() { return RegisterOps(Sim().Frames()); }
};

// The default user record as the controller receives it.
std::vector<RegOp> DefaultUserDownload() {
  return {
      W(0x005, 200000), W(0x10A, 3000000), W(0x103, 0), W(0x101, 20000), W(0x109, 400000), W(0x102, 3000000),
      W(0x11A, 100), W(0x11C, 100), W(0x11B, 100),
      R(0x010), W(0x010, 0),
      W(0x124, 10000), W(0x134, 10000), W(0x125, 10000000), W(0x135, 3000000), W(0x00E, 100000),
      W(0x00B, 800), W(0x122, 0), W(0x137, 80), W(0x00C, 20000),
      W(0x140, 20000), W(0x142, 20000), W(0x144, 20000), W(0x146, 20000),
      // Field 5 (bit 14) of the axis flag words: axes 1 and 2 on.
      R(0x020), W(0x020, 0x4000), R(0x030), W(0x030, 0x4000), R(0x040), W(0x040, 0), R(0x050), W(0x050, 0),
      R(0x080), W(0x080, 0), R(0x090), W(0x090, 0),
      // 0x1204 = 0 sets the inverted bit 13; 0x1501 = 1 is bit 15.
      R(0x100), W(0x100, 0xA000),
      W(0x10E, 5000), W(0x10F, 0), W(0x02B, 0), W(0x03B, 0), W(0x313, 0), W(0x117, 0), W(0x12E, 0),
      W(0x11F, 1000000), W(0x121, 20000), W(0x31C, 0), W(0x138, 0), W(0x139, 0),
      W(0x141, 50000), W(0x143, 50000), W(0x145, 50000), W(0x147, 50000),
      W(0x21F, 3), W(0x13F, 0), W(0x118, 0), W(0x119, 0),
      // 0x150D = 0 leaves flag 15 at 0: bit 15 set.
      R(0x126), W(0x126, 0x8000),
      R(0x13B), W(0x13B, 0),
      W(0x1A4, 0), W(0x14C, 0), W(0x161, 0), W(0x00F, 0), W(0x115, 0), W(0x116, 0), W(0x12D, 0),
      W(0x107, 0), W(0x10B, 0),
  };
}

std::vector<RegOp> DefaultVendorDownload(std::uint32_t held107, std::uint32_t held10B) {
  std::vector<RegOp> ops;
  for (std::uint16_t base : {0x020, 0x030, 0x040, 0x050, 0x080, 0x090}) {
    const auto at = [base](int offset) { return static_cast<std::uint16_t>(base + offset); };
    const std::vector<RegOp> axis = {
        R(base), W(base, 0x8000),  // offset 10 = 1: field 6, bit 15
        W(at(0x1), 350000), W(at(0x3), 1000000), W(at(0x4), 5000), W(at(0x5), 8000000), W(at(0x6), 1000000),
        W(at(0x7), 5000), W(at(0x8), 3000000), W(at(0x9), 5000000), W(at(0xA), 0), W(at(0xE), 0),
    };
    ops.insert(ops.end(), axis.begin(), axis.end());
  }
  const std::vector<RegOp> rest = {
      W(0x10D, 0), W(0x060, 0),
      R(0x010), W(0x010, 0x2000),  // 0x403 = 1: bit 13
      R(0x126), W(0x126, 0),       // bit 15 read clear, written clear
      R(0x13B), W(0x13B, 0),
      W(0x133, 0),
      W(0x011, 100000), W(0x012, 0), W(0x013, 100), W(0x017, 100000), W(0x018, 0), W(0x019, 100),
      W(0x016, 0), W(0x01A, 5000), W(0x01C, 5000), W(0x01B, 5), W(0x01D, 5),
      W(0x065, 100000), W(0x063, 0), W(0x064, 100), W(0x066, 5000), W(0x067, 5),
      W(0x06A, 100000), W(0x068, 0), W(0x069, 100), W(0x06B, 5000), W(0x06C, 5),
      R(0x100), W(0x100, 0),
      R(0x004), W(0x004, 0),
      W(0x002, 0), W(0x13A, 0),
      W(0x01E, 50000), W(0x077, 50000), W(0x078, 50000), W(0x079, 50000), W(0x07A, 50000),
      W(0x003, 0), W(0x01F, 0),
      R(0x107), W(0x107, held107), R(0x10B), W(0x10B, held10B),
  };
  ops.insert(ops.end(), rest.begin(), rest.end());
  return ops;
}

TEST_F(RecordDownload, DefaultUserRecordGoesOutRegisterByRegister) {
  ASSERT_EQ(KX_DownloadUserPara(), 0);
  const auto expected = DefaultUserDownload();
  ASSERT_EQ(expected.size(), 71u);  // one frame per step, the reads of shared words included
  EXPECT_EQ(Ops(), expected);
}

TEST_F(RecordDownload, DefaultVendorRecordGoesOutRegisterByRegisterAndRewrites107And10B) {
  Sim().SetRegister(0x107, 77);
  Sim().SetRegister(0x10B, 0xFFFFFF38);
  ASSERT_EQ(KX_DownloadVendorPara(), 0);
  const auto expected = DefaultVendorDownload(77, 0xFFFFFF38);
  ASSERT_EQ(expected.size(), 119u);
  EXPECT_EQ(Ops(), expected);
}

TEST_F(RecordDownload, UserDownloadKeepsTheVendorFieldsOfSharedWords) {
  // Vendor and unowned bits the controller holds: 0x010 bits 0-1, 13, 14, 15; 0x100 bits
  // 0, 1-2, 10 and bits no field covers; axis flag word bits 8, 15, 4; 0x126 bits 3-6;
  // 0x13B bits 0-2.
  Sim().SetRegister(0x010, 0xE002);
  Sim().SetRegister(0x100, 0x0407);
  Sim().SetRegister(0x030, 0x8110);
  Sim().SetRegister(0x126, 0x0078);
  Sim().SetRegister(0x13B, 0x0007);
  ASSERT_EQ(KX_SetMachinePara(0x1006, 1), 0);  // 0x010 field 3: bit 12
  ASSERT_EQ(KX_SetMachinePara(0x1007, 1), 0);  // bit 9
  ASSERT_EQ(KX_SetMachinePara(0x1202, 1), 0);  // 0x100 bit 11
  ASSERT_EQ(KX_SetMachinePara(0x1204, 5), 0);  // bit 13 left clear
  ASSERT_EQ(KX_SetMachinePara(0x1501, 2), 0);  // bit 14
  ASSERT_EQ(KX_SetMachinePara(0x1400, 2), 0);  // bit 4
  ASSERT_EQ(KX_SetMachinePara(0x1302, 0), 0);  // axis 2 field 5 off
  ASSERT_EQ(KX_SetMachinePara(0x150D, 1), 0);  // 0x126 bit 15 clear
  ASSERT_EQ(KX_SetMachinePara(0x1520, 1), 0);  // bit 7
  ASSERT_EQ(KX_SetMachinePara(0x1517, 1), 0);  // 0x13B bit 10
  ASSERT_EQ(KX_DownloadUserPara(), 0);
  EXPECT_EQ(Sim().GetRegister(0x010), 0xE002u | (1u << 12) | (1u << 9));
  EXPECT_EQ(Sim().GetRegister(0x100), 0x0007u | (1u << 10) | (1u << 11) | (1u << 14) | (1u << 4));
  EXPECT_EQ(Sim().GetRegister(0x030), 0x8110u);
  EXPECT_EQ(Sim().GetRegister(0x126), 0x0078u | 0x80u);
  EXPECT_EQ(Sim().GetRegister(0x13B), 0x0007u | (1u << 10));
}

TEST_F(RecordDownload, VendorDownloadKeepsTheUserFieldsOfSharedWordsAndVisionBit) {
  // User bits: 0x010 bits 9, 11, 12, 10; axis 1 field 5 (bit 14); 0x126 bits 0, 7, 8
  // with 15 clear; 0x13B bit 10; 0x100 bits 4, 11, 14 with 13 clear; 0x004 bit 3 (vision).
  Sim().SetRegister(0x010, 0x1E00);
  Sim().SetRegister(0x020, 0x4000);
  Sim().SetRegister(0x126, 0x0181);
  Sim().SetRegister(0x13B, 0x0400);
  Sim().SetRegister(0x100, 0x4810);
  Sim().SetRegister(0x004, 0x0008);
  ASSERT_EQ(KX_SetMachinePara(0x1516, 1), 0);  // user field, sent as 0x13B flag 3 by the vendor download too
  ASSERT_EQ(KX_SetMachinePara(0x510, 1), 0);
  ASSERT_EQ(KX_SetMachinePara(0x501, 3), 0);
  ASSERT_EQ(KX_SetMachinePara(0x504, 1), 0);
  ASSERT_EQ(KX_SetMachinePara(0x414, 1), 0);
  ASSERT_EQ(KX_DownloadVendorPara(), 0);
  EXPECT_EQ(Sim().GetRegister(0x010), 0x1E00u | (1u << 13));
  EXPECT_EQ(Sim().GetRegister(0x020), 0x4000u | 0x8000u);
  EXPECT_EQ(Sim().GetRegister(0x126), 0x0181u | (1u << 6));
  EXPECT_EQ(Sim().GetRegister(0x13B), 0x0400u | 0x1u | 0x8u);
  EXPECT_EQ(Sim().GetRegister(0x100), 0x4810u | 0x6u);
  EXPECT_EQ(Sim().GetRegister(0x004), 0x0008u | 0x1u);
}

TEST_F(RecordDownload, ChangedFieldsGoOutByTheirRules) {
  ASSERT_EQ(KX_SetMachinePara(0x1505, 30), 0);
  ASSERT_EQ(KX_SetMachinePara(0x1514, -1.2345), 0);
  ASSERT_EQ(KX_SetMachinePara(0x151B, 1), 0);
  ASSERT_EQ(KX_SetMachinePara(0x151C, 12), 0);
  ASSERT_EQ(KX_SetMachinePara(0x1107, 99.9), 0);
  ASSERT_EQ(KX_DownloadUserPara(), 0);
  EXPECT_EQ(Sim().GetRegister(0x11F), 3000u);
  EXPECT_EQ(Sim().GetRegister(0x118), 1234u);
  EXPECT_EQ(Sim().GetRegister(0x00F), 0x8007u);
  EXPECT_EQ(Sim().GetRegister(0x122), 99u);

  ASSERT_EQ(KX_SetMachinePara(0x112, 9), 0);  // axis 2 offset 18: held 7, sent clamped to 5
  ASSERT_EQ(KX_SetMachinePara(0x42B, 2.5), 0);
  ASSERT_EQ(KX_SetMachinePara(0x500, 2), 0);
  ASSERT_EQ(KX_SetMachinePara(0x50A, 3), 0);
  ASSERT_EQ(KX_SetMachinePara(0x612, 1), 0);
  ASSERT_EQ(KX_SetMachinePara(0x40E, 1.25), 0);
  ASSERT_EQ(KX_DownloadVendorPara(), 0);
  EXPECT_EQ(Sim().GetRegister(0x03E), 5u);
  EXPECT_EQ(Sim().GetRegister(0x13A), 9000u);
  EXPECT_EQ(Sim().GetRegister(0x060), 0xAA55u);
  EXPECT_EQ(Sim().GetRegister(0x003), 4u);
  EXPECT_EQ(Sim().GetRegister(0x01F), 1u << 3);
  EXPECT_EQ(Sim().GetRegister(0x01D), 12u);
}

}  // namespace
}  // namespace kx::params::test
