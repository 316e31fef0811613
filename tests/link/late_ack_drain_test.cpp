// An acknowledgement that comes after its second must not be taken for the next frame's:
// after a missed acknowledgement the link drains what arrives for a grace period before
// the next frame goes out. Real time: about 1.5 s per transport.
#include <gtest/gtest.h>

#include <cstdint>

#include "kxlib.h"
#include "link/link.h"
#include "support/sim_session.h"

namespace kx::test {
namespace {

class LateAckDrain : public SimSession, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override { ASSERT_EQ(StartSim({}, GetParam()), 0u); }
};

TEST_P(LateAckDrain, ALateAcknowledgementIsNotTakenForTheNextFrames) {
  const std::uint8_t five[5] = {0, 0, 0, 0, 5};
  const std::uint8_t seven[5] = {0, 0, 0, 0, 7};
  // Acknowledged a little after the second the link waits, well within the grace.
  sim::Faults late;
  late.ackDelayMs = static_cast<int>(link::Link::kReceiveLimitMs) + 150;
  Sim().SetFaults(late);
  EXPECT_EQ(KX_WriteParam(0x20, five), 1u);
  // The next frame is refused and not applied: its status must say so, whatever came late.
  sim::Faults refuse;
  refuse.refuse = 1;
  Sim().SetFaults(refuse);
  EXPECT_EQ(KX_WriteParam(0x21, seven), 2u);
  EXPECT_EQ(Sim().GetRegister(0x21), 0u);
  EXPECT_EQ(KX_WriteParam(0x21, seven), 0u);
  EXPECT_EQ(Sim().GetRegister(0x21), 7u);
}

INSTANTIATE_TEST_SUITE_P(Transports, LateAckDrain, ::testing::Bool(),
                         [](const auto& p) { return std::string(p.param ? "Stream" : "Udp"); });

}  // namespace
}  // namespace kx::test
