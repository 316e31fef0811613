// Process control, keys, jogging, beeper, speed, power and panel text: the exact bytes
// the controller receives, over UDP and over the stream link, and the refusals that
// send nothing.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "handlers/control_family.h"
#include "kxlib.h"
#include "support/byte_builders.h"
#include "support/sim_session.h"
#include "transport_param.h"
#include "wire/control_commands.h"
#include "wire/packing.h"

namespace kx::test {
namespace {


// Each test runs once for each value of the parameter, which selects the transport that the
// session opens.
class ManualControlTest : public SimSession, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    // A fatal failure here makes GoogleTest skip the test body, so no test runs on a link that did
    // not open.
    ASSERT_EQ(StartSim({}, GetParam()), 0u);
    // Opening the link sends frames of its own. Dropping them lets the tests compare the whole
    // list of frames with what their own calls sent.
    Sim().ClearFrames();
  }
  // The frames in order of arrival, as unscrambled bytes.
  std::vector<Bytes> Received() {
    std::vector<Bytes> out;
    for (const auto& f : Sim().Frames()) out.push_back(f.clear);
    return out;
  }
};

// The call is stored, not made, so that the loop can clear the recorded frames just before it
// runs.
struct SendCase {
  const char* name;
  std::function<std::uint32_t()> call;
  // The complete list expected, in order; a frame too many fails the case as well.
  std::vector<Bytes> frames;
};

TEST_P(ManualControlTest, EachCommandSendsItsBytes) {
  // Numbers travel in 7-bit groups, highest first. A ring of 300 is 2 * 128 + 44, so 0x02 0x2C,
  // and a speed of 100.0 is 100000 thousandths, 6 * 16384 + 13 * 128 + 32, so 0x06 0x0D 0x20.
  // Power is a share of 16383: 1 % is 163, or 0x01 0x23. The last power argument selects one laser
  // when it is 0 and two otherwise, -3 included, and the second laser gets a frame of its own.
  const SendCase cases[] = {
      {"stop", [] { return KX_StopProcess(); }, {{0xD8, 0x01}}},
      {"pause", [] { return KX_PauseProcess(); }, {{0xD8, 0x02}}},
      {"restore", [] { return KX_RestoreProcess(); }, {{0xD8, 0x03}}},
      {"home XY", [] { return KX_HomeXY(); }, {{0xD8, 0x2A}}},
      {"home Z", [] { return KX_HomeZ(); }, {{0xD8, 0x2C}}},
      {"home U", [] { return KX_HomeU(); }, {{0xD8, 0x2D}}},
      {"focus Z", [] { return KX_FocusZ(); }, {{0xD8, 0x2E}}},
      {"home A", [] { return KX_HomeA(); }, {{0xD8, 0x39}}},
      {"home B", [] { return KX_HomeB(); }, {{0xD8, 0x3A}}},
      {"key down 16", [] { return KX_KeyDown(16); }, {{0xD8, 0x20}}},
      {"key down 25", [] { return KX_KeyDown(25); }, {{0xD8, 0x40}}},
      {"key down 28", [] { return KX_KeyDown(28); }, {{0xD8, 0x43}}},
      {"key up 0", [] { return KX_KeyUp(0); }, {{0xD8, 0x30}}},
      {"key up 9", [] { return KX_KeyUp(9); }, {{0xD8, 0x48}}},
      {"key up 12", [] { return KX_KeyUp(12); }, {{0xD8, 0x4B}}},
      {"ring", [] { return KX_SetRing(300); }, {{0xDA, 0x34, 0x02, 0x2C}}},
      {"ring beyond 14 bits", [] { return KX_SetRing(0xFFFF); }, {{0xDA, 0x34, 0x7F, 0x7F}}},
      {"ring drops the bits above 14", [] { return KX_SetRing(0x4000 + 300); }, {{0xDA, 0x34, 0x02, 0x2C}}},
      {"ring of 16384 is zero", [] { return KX_SetRing(0x4000); }, {{0xDA, 0x34, 0x00, 0x00}}},
      {"engraving speed", [] { return KX_SetEngVel(100.0); }, {{0xC9, 0x02, 0x00, 0x00, 0x06, 0x0D, 0x20}}},
      {"min power, one laser", [] { return KX_ExSetMinPower(50.0, 20.0, 0); }, {{0xC6, 0x01, 0x3F, 0x7F}}},
      {"min power, two lasers", [] { return KX_ExSetMinPower(100.0, 1.0, 1); },
       {{0xC6, 0x01, 0x7F, 0x7F}, {0xC6, 0x21, 0x01, 0x23}}},
      {"max power, two lasers", [] { return KX_ExSetMaxPower(50.0, 100.0, -3); },
       {{0xC6, 0x02, 0x3F, 0x7F}, {0xC6, 0x22, 0x7F, 0x7F}}},
      {"max power above 100 % is full power", [] { return KX_ExSetMaxPower(120.0, 0, 0); },
       {{0xC6, 0x02, 0x7F, 0x7F}}},
      {"min power below 0 % is none", [] { return KX_ExSetMinPower(-1.0, 0, 0); }, {{0xC6, 0x01, 0x00, 0x00}}},
      {"axis 5 moves X and Y", [] { return KX_AxisMove(5, 10.0, 20.0, 1); },
       {Cat({{0xD9, 0x10, 0x01}, P35(10000), P35(20000)})}},
      {"axis 2 ignores the second position", [] { return KX_AxisMove(2, 10.0, 99.0, 0); },
       {Cat({{0xD9, 0x01, 0x00}, P35(10000)})}},
      {"axis 4 mode 3", [] { return KX_AxisMove(4, 7.25, 0, 3); }, {Cat({{0xD9, 0x03, 0x03}, P35(7250)})}},
      {"truncation toward zero", [] { return KX_AxisMove(1, -0.0015, 0, 0); },
       {Cat({{0xD9, 0x00, 0x00}, P35(-1)})}},
      {"axis 6 of the second form", [] { return KX_AxisMoveEx(6, 1.5, 2); }, {Cat({{0xD9, 0x05, 0x02}, P35(1500)})}},
      {"axis 5 of the second form is one value", [] { return KX_AxisMoveEx(5, -2.0, 0); },
       {Cat({{0xD9, 0x04, 0x00}, P35(-2000)})}},
      {"X and Y", [] { return KX_AxisMoveXY(-3.5, 4.0, 2); }, {Cat({{0xD9, 0x10, 0x02}, P35(-3500), P35(4000)})}},
  };
  for (const auto& c : cases) {
    Sim().ClearFrames();
    EXPECT_EQ(c.call(), 0u) << c.name;
    EXPECT_EQ(Received(), c.frames) << c.name;
  }
  // Every one of them is a command the controller knows.
  EXPECT_GE(Sim().Family<sim::ControlFamily>().Commands().size(), std::size(cases));
}

// Refusals happen before anything is sent. A key outside its table gives 2; a bad axis, mode or
// text gives 1.
TEST_P(ManualControlTest, RefusedArgumentsSendNothing) {
  // One byte more than the longest text, so the length of 121 is refused although the buffer
  // really has that many bytes.
  const std::uint8_t text[121] = {'x'};
  struct Case {
    const char* name;
    std::function<std::uint32_t()> call;
    std::uint32_t status;
  };
  // The cases sit just outside the accepted ranges: keys 16 to 28 down and 0 to 12 up, axes 1 to 5
  // in the first form and 1 to 6 in the second, modes 0 to 3, and text of 1 to 120 bytes.
  const Case cases[] = {
      {"key down 15", [] { return KX_KeyDown(15); }, 2},
      {"key down 29", [] { return KX_KeyDown(29); }, 2},
      {"key down 0", [] { return KX_KeyDown(0); }, 2},
      {"key up 13", [] { return KX_KeyUp(13); }, 2},
      {"key up 16", [] { return KX_KeyUp(16); }, 2},
      {"axis 0", [] { return KX_AxisMove(0, 1, 1, 0); }, 1},
      {"axis 6", [] { return KX_AxisMove(6, 1, 1, 0); }, 1},
      {"mode 4", [] { return KX_AxisMove(1, 1, 1, 4); }, 1},
      {"second form axis 0", [] { return KX_AxisMoveEx(0, 1, 0); }, 1},
      {"second form axis 7", [] { return KX_AxisMoveEx(7, 1, 0); }, 1},
      {"second form mode 255", [] { return KX_AxisMoveEx(1, 1, 255); }, 1},
      {"X and Y mode 4", [] { return KX_AxisMoveXY(1, 1, 4); }, 1},
      {"text of 121 bytes", [&] { return KX_SendTextToHMI(text, 121); }, 1},
      {"text of 0 bytes", [&] { return KX_SendTextToHMI(text, 0); }, 1},
      {"missing text", [] { return KX_SendTextToHMI(nullptr, 5); }, 1},
  };
  for (const auto& c : cases) EXPECT_EQ(c.call(), c.status) << c.name;
  // Nothing was cleared between the cases, so this one check covers them all.
  EXPECT_TRUE(Sim().Frames().empty());
}

// Follows the text through the public call to the simulator: 2 header bytes and 30 words of 5
// bytes make one frame of 152 bytes, whatever the length of the text.
TEST_P(ManualControlTest, PanelTextTravelsAsThirtyWords) {
  const std::string text = "AB";
  ASSERT_EQ(KX_SendTextToHMI(reinterpret_cast<const std::uint8_t*>(text.data()), 2), 0u);
  const auto frames = Received();
  ASSERT_EQ(frames.size(), 1u);
  ASSERT_EQ(frames[0].size(), 152u);
  const auto words = wire::HmiTextWords(frames[0]);
  EXPECT_EQ(words[0], 0x41420000u);
  for (std::size_t i = 1; i < words.size(); ++i) EXPECT_EQ(words[i], 0u);

  // The longest text fills the last word; bytes beyond the length given are not read.
  std::uint8_t longText[121];
  // Byte i holds i + 1, so a word in the frame shows which bytes of the text it came from.
  for (std::size_t i = 0; i < 121; ++i) longText[i] = static_cast<std::uint8_t>(i + 1);
  Sim().ClearFrames();
  ASSERT_EQ(KX_SendTextToHMI(longText, 120), 0u);
  // The last word takes bytes 116 to 119, which hold 117 to 120, or 0x75 to 0x78.
  EXPECT_EQ(wire::HmiTextWords(Received().at(0))[29], 0x75767778u);
  Sim().ClearFrames();
  ASSERT_EQ(KX_SendTextToHMI(longText, 117), 0u);
  // With 117 bytes just the first byte of the last word belongs to the text. The buffer goes on
  // with 0x76, so the zeros show that the given length was respected.
  EXPECT_EQ(wire::HmiTextWords(Received().at(0))[29], 0x75000000u);
}

TEST_P(ManualControlTest, SendStatusPassesThrough) {
  sim::Faults refuse;
  // With -1 the refusal does not wear off: each of the calls below meets it.
  refuse.refuse = -1;
  Sim().SetFaults(refuse);
  EXPECT_EQ(KX_StopProcess(), 2u);
  EXPECT_EQ(KX_KeyDown(16), 2u);
  EXPECT_EQ(KX_AxisMoveXY(1, 1, 0), 2u);
  EXPECT_EQ(KX_SetEngVel(1.0), 2u);
  EXPECT_EQ(KX_SendTextToHMI(reinterpret_cast<const std::uint8_t*>("A"), 1), 2u);
  // A refused first power command gives 1 and the second laser's is not sent.
  Sim().ClearFrames();
  EXPECT_EQ(KX_ExSetMaxPower(10.0, 20.0, 1), 1u);
  // A single frame shows that the pair stopped after its first command. 10 % of 16383 is 1638, or
  // 12 * 128 + 102, which gives 0x0C 0x66.
  EXPECT_EQ(Received(), (std::vector<Bytes>{{0xC6, 0x02, 0x0C, 0x66}}));
}

// The two halves of a power pair report a refusal differently: the first command's becomes 1, but
// the second's is handed back unchanged as 2.
TEST_P(ManualControlTest, SecondLaserStatusIsTheResult) {
  sim::Faults faults;
  faults.refuseAfterFrames = 1;  // the first power command is taken, the second refused
  Sim().SetFaults(faults);
  EXPECT_EQ(KX_ExSetMinPower(10.0, 20.0, 1), 2u);
  // The refused frame is recorded too, so both commands are counted.
  EXPECT_EQ(Received().size(), 2u);
}

// Uses no fixture, so no session is opened. The arguments are valid ones; for the key this
// matters, since a bad key would give 2 instead of 1.
TEST(ManualControlClosed, WithoutALinkEveryCommandFails) {
  EXPECT_EQ(KX_StopProcess(), 1u);
  EXPECT_EQ(KX_KeyUp(0), 1u);
  EXPECT_EQ(KX_AxisMove(1, 0, 0, 0), 1u);
  EXPECT_EQ(KX_ExSetMinPower(1, 1, 1), 1u);
  EXPECT_EQ(KX_SetRing(1), 1u);
  EXPECT_EQ(KX_SendTextToHMI(reinterpret_cast<const std::uint8_t*>("A"), 1), 1u);
}

// Runs the whole suite over both transports, so a difference in framing between them cannot change
// the expected bytes unnoticed.
INSTANTIATE_TEST_SUITE_P(Transports, ManualControlTest, ::testing::Values(false, true), TransportName);

}  // namespace
}  // namespace kx::test
