// A controller that stops answering part-way through a record transfer: the sequence
// stops at that step, returns its number, and sends nothing after it.
#include <gtest/gtest.h>

#include "kxlib.h"
#include "register_frames.h"
#include "support/sim_session.h"

namespace kx::params::test {
namespace {

// Makes the simulator refuse or ignore a chosen frame and checks where each kind of transfer
// stops. A step is one register frame, counted from 0, so the returned number also says how many
// frames were answered. The parameterised test samples steps of all four transfers, and the later
// tests look at what the record and the registers hold after a stop. Faults are set only after the
// session has started, so they hit the transfer and not the start.
enum class Transfer { kUserUp, kUserDown, kVendorUp, kVendorDown };

std::uint16_t RunTransfer(Transfer t) {
  switch (t) {
    case Transfer::kUserUp:
      return KX_UploadUserPara();
    case Transfer::kUserDown:
      return KX_DownloadUserPara();
    case Transfer::kVendorUp:
      return KX_UploadVendorPara();
    case Transfer::kVendorDown:
      return KX_DownloadVendorPara();
  }
  // Reached only by a value outside the enumeration; the function must still return something.
  return 0;
}

struct FailCase {
  Transfer transfer;
  int step;
  std::uint16_t status;
};

class TransferFailure : public kx::test::SimSession, public ::testing::WithParamInterface<FailCase> {
 protected:
  void SetUp() override { ASSERT_EQ(StartSim(), 0u); }
};

// With step 9, nine frames are answered and the tenth is refused, so the simulator has seen ten.
TEST_P(TransferFailure, StopsAtTheRefusedStepWithItsCode) {
  const FailCase c = GetParam();
  Sim().ClearFrames();
  sim::Faults faults;
  faults.refuseAfterFrames = c.step;
  Sim().SetFaults(faults);
  EXPECT_EQ(RunTransfer(c.transfer), c.status);
  // The refused frame is the last one sent.
  EXPECT_EQ(RegisterOps(Sim().Frames()).size(), static_cast<std::size_t>(c.step) + 1);
}

// The highest step of each transfer is its last frame, for example 70 of the 71 in a user
// download. Other picks sit on shared words: user download steps 9 and 10 read and write 0x010,
// and vendor download steps 115 and 116 do the same for 0x107.
INSTANTIATE_TEST_SUITE_P(
    Steps, TransferFailure,
    ::testing::Values(
        // The first step's failure is told apart from success.
        FailCase{Transfer::kUserUp, 0, 0xFFFF}, FailCase{Transfer::kUserUp, 1, 1}, FailCase{Transfer::kUserUp, 9, 9},
        FailCase{Transfer::kUserUp, 33, 33}, FailCase{Transfer::kUserUp, 61, 61},
        FailCase{Transfer::kUserDown, 0, 0xFFFF}, FailCase{Transfer::kUserDown, 9, 9},
        FailCase{Transfer::kUserDown, 10, 10}, FailCase{Transfer::kUserDown, 37, 37},
        FailCase{Transfer::kUserDown, 70, 70},
        FailCase{Transfer::kVendorUp, 0, 0xFFFF}, FailCase{Transfer::kVendorUp, 1, 1},
        FailCase{Transfer::kVendorUp, 66, 66}, FailCase{Transfer::kVendorUp, 103, 103},
        FailCase{Transfer::kVendorDown, 0, 0xFFFF}, FailCase{Transfer::kVendorDown, 13, 13},
        FailCase{Transfer::kVendorDown, 106, 106}, FailCase{Transfer::kVendorDown, 115, 115},
        FailCase{Transfer::kVendorDown, 116, 116}, FailCase{Transfer::kVendorDown, 118, 118}));

class TransferStops : public kx::test::SimSession {
 protected:
  void SetUp() override { ASSERT_EQ(StartSim(), 0u); }
  void RefuseAfter(int frames) {
    sim::Faults faults;
    faults.refuseAfterFrames = frames;
    Sim().SetFaults(faults);
  }
};

// Values read before the stop stay in the record and are not rolled back: step 0 has stored 123.0,
// while 0x103 was not reached and 0x1002 keeps its default.
TEST_F(TransferStops, AUserUploadStoppedAtStepOneHasRefreshedOnlyTheFirstField) {
  Sim().SetRegister(0x005, 123000);
  Sim().SetRegister(0x103, 5000);
  RefuseAfter(1);
  EXPECT_EQ(KX_UploadUserPara(), 1);
  double v = 0;
  ASSERT_EQ(KX_GetMachinePara(0x1000, &v), 0);
  EXPECT_EQ(v, 123.0);
  ASSERT_EQ(KX_GetMachinePara(0x1002, &v), 0);
  EXPECT_EQ(v, 0.0);
}

// The new word is built from the one read, so without that read there is nothing correct to write,
// and the other fields' bits must survive.
TEST_F(TransferStops, AFailedReadOfASharedWordLeavesTheWordAsItWas) {
  Sim().SetRegister(0x010, 0xFFFF);
  ASSERT_EQ(KX_SetMachinePara(0x1007, 0), 0);
  RefuseAfter(9);  // step 9 reads 0x010
  EXPECT_EQ(KX_DownloadUserPara(), 9);
  EXPECT_FALSE(Sim().RegisterWritten(0x010));
  EXPECT_EQ(Sim().GetRegister(0x010), 0xFFFFu);
}

TEST_F(TransferStops, ASilentControllerEndsTheDownloadAtTheStepItIgnores) {
  sim::Faults faults;
  faults.silentAfterFrames = 45;  // step 45 writes 0x11F
  Sim().SetFaults(faults);
  Sim().ClearFrames();
  EXPECT_EQ(KX_DownloadUserPara(), 45);
  const auto ops = RegisterOps(Sim().Frames());
  // Steps 0 to 45 make 46 frames, so the unanswered write was sent once and not repeated.
  ASSERT_EQ(ops.size(), 46u);
  EXPECT_EQ(ops.back(), W(0x11F, 1000000));
}

TEST_F(TransferStops, ARefusedWriteInsideTheVendorAxisBlockGivesItsStep) {
  RefuseAfter(14);  // axis 2: step 12 reads, 13 writes its flag word, 14 writes 0x031
  Sim().ClearFrames();
  EXPECT_EQ(KX_DownloadVendorPara(), 14);
  const auto ops = RegisterOps(Sim().Frames());
  ASSERT_EQ(ops.size(), 15u);
  EXPECT_EQ(ops.back(), W(0x031, 350000));
  // A refused write still appears among the received frames, but the simulator does not apply it
  // to the register.
  EXPECT_FALSE(Sim().RegisterWritten(0x031));
}

}  // namespace
}  // namespace kx::params::test
