// The single-register settings through the C interface against the simulator.
#include <gtest/gtest.h>

#include "kxlib.h"
#include "register_frames.h"
#include "support/sim_session.h"

namespace kx::params::test {
namespace {

// Every test starts with its own running session. RefuseEverything is called late in a test, after
// the checks that need working registers; from then on reads are expected to return 1 and writes
// 2.
class ControllerSettings : public kx::test::SimSession {
 protected:
  void SetUp() override { ASSERT_EQ(StartSim(), 0u); }
  void RefuseEverything() {
    sim::Faults faults;
    faults.refuse = -1;
    Sim().SetFaults(faults);
  }
};

// The lock query has three results: 0 with bit 14 set, 2 with it clear, and 1 when the register
// cannot be read. The other bits have no effect, as 0xFFFFBFFF shows.
TEST_F(ControllerSettings, HmiLockTellsBit14OfRegister20B) {
  const std::pair<std::uint32_t, std::uint16_t> cases[] = {
      {0, 2}, {0x4000, 0}, {0xFFFFBFFF, 2}, {0xFFFFFFFF, 0}};
  for (auto [raw, status] : cases) {
    Sim().SetRegister(0x20B, raw);
    EXPECT_EQ(KX_HMILock(), status) << std::hex << raw;
  }
  // Drops the frames of the queries above, so that the list below holds just what the unlock call
  // sent.
  Sim().ClearFrames();
  EXPECT_EQ(KX_HMIUnlock(), 0);
  EXPECT_EQ(RegisterOps(Sim().Frames()), (std::vector<RegOp>{R(0x20C)}));
  RefuseEverything();
  EXPECT_EQ(KX_HMILock(), 1);
  EXPECT_EQ(KX_HMIUnlock(), 1);
}

// The first part lands in the top byte: 192, 168, 1, 100 are 0xC0, 0xA8, 0x01, 0x64. One null
// pointer is enough for the read to fail.
TEST_F(ControllerSettings, CardAddressTravelsAsOneWordHighByteFirst) {
  ASSERT_EQ(KX_SetCardIP(192, 168, 1, 100), 0);
  EXPECT_EQ(Sim().GetRegister(0x110), 0xC0A80164u);
  Sim().SetRegister(0x110, 0x0A0000FE);
  uint8_t a = 0, b = 0, c = 0, d = 0;
  ASSERT_EQ(KX_GetCardIP(&a, &b, &c, &d), 0);
  EXPECT_EQ((std::array<uint8_t, 4>{a, b, c, d}), (std::array<uint8_t, 4>{10, 0, 0, 254}));
  EXPECT_EQ(KX_GetCardIP(&a, nullptr, &c, &d), 1);
  RefuseEverything();
  EXPECT_EQ(KX_GetCardIP(&a, &b, &c, &d), 1);
  EXPECT_EQ(a, 10);
  EXPECT_EQ(KX_SetCardIP(1, 2, 3, 4), 2);  // the refused write's status
}

// Writing cuts 1234.5 to 1234. Reading takes the register as signed, so 0xFFFFFFFF is -1 and comes
// back as -0.001.
TEST_F(ControllerSettings, ServoDelayIsRegister133InThousandths) {
  ASSERT_EQ(KX_SetServoDelay(1.2345), 0);
  EXPECT_EQ(Sim().GetRegister(0x133), 1234u);
  Sim().SetRegister(0x133, 0xFFFFFFFF);
  double v = 0;
  ASSERT_EQ(KX_GetServoDelay(&v), 0);
  EXPECT_EQ(v, -0.001);
  RefuseEverything();
  v = 5.5;
  EXPECT_EQ(KX_GetServoDelay(&v), 1);
  EXPECT_EQ(v, 5.5);
  EXPECT_EQ(KX_GetServoDelay(nullptr), 1);
  EXPECT_EQ(KX_SetServoDelay(1.0), 2);
}

// Uses plain TEST, so no simulator session is started. The two parameter transfers report 0xFFFF
// where the getters report 1.
TEST(ControllerSettingsWithoutLink, EveryFunctionFailsWithoutSending) {
  double v = 3;
  uint8_t a = 9, b = 9, c = 9, d = 9;
  EXPECT_EQ(KX_GetServoDelay(&v), 1);
  EXPECT_EQ(v, 3);
  EXPECT_EQ(KX_GetCardIP(&a, &b, &c, &d), 1);
  EXPECT_EQ(a, 9);
  EXPECT_EQ(KX_HMILock(), 1);
  EXPECT_NE(KX_SetServoDelay(1.0), 0);
  EXPECT_EQ(KX_UploadUserPara(), 0xFFFF);
  EXPECT_EQ(KX_DownloadVendorPara(), 0xFFFF);
}

}  // namespace
}  // namespace kx::params::test
