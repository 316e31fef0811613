// info, status and the motion commands against a simulator: what they print, and that
// each sends exactly what the library sends for the function it names.
#include <functional>

#include "handlers/control_family.h"
#include "kxctl_run.h"

namespace kx::test {
namespace {

// Tests that call KX_ functions themselves begin with StartSim and require its status to be 0;
// those that only run kxctl need no more than StartSimOnly.
class KxctlControl : public KxctlTest {};

TEST_F(KxctlControl, InfoReportsTheBoardItFinds) {
  sim::SimOptions options;
  options.model = "M4";
  options.version = "BOARD 7.25";
  StartSimOnly(options);
  const KxctlRun run = Run({"--model", "M4", "--json", "info"});
  ASSERT_EQ(run.code, 0) << run.err;
  const auto info = JsonOf(run);
  EXPECT_EQ(info["model"], "M4");
  EXPECT_EQ(info["board_id"], "0x2F43");
  EXPECT_EQ(info["mainboard_version"], "BOARD 7.25");
  // Only the type is checked for the clock and the warning; MessagesSayWhatHappened covers the
  // clock's text.
  EXPECT_TRUE(info["clock"].is_string());
  EXPECT_TRUE(info["warning"].is_string());

  const KxctlRun human = Run({"--model", "M4", "info"});
  ASSERT_EQ(human.code, 0) << human.err;
  // The readable form is searched for the values alone, so its layout may change freely.
  EXPECT_NE(human.out.find("BOARD 7.25"), std::string::npos) << human.out;
  EXPECT_NE(human.out.find("0x2F43"), std::string::npos) << human.out;
}

TEST_F(KxctlControl, StatusGivesFlagsPositionsAndRunInformation) {
  StartSimOnly();
  // The value is 5, bits 0 and 2: moving and bit2 must read 1, and bit1 between them 0.
  Sim().SetRegister(0x200, 0x0001 | 0x0004);
  Sim().SetRegister(0x221, 125500);
  // Positions are held in micrometres as signed 32-bit numbers. The cast stores -42250 as
  // 4294925046, and the report must turn it back into -42.25 mm instead of a huge positive
  // position.
  Sim().SetRegister(0x231, static_cast<std::uint32_t>(-42250));
  Sim().Family<sim::ControlFamily>().SetRunInfo({{1000, -2000, 3500}, 0x00000001});
  const KxctlRun run = Run({"--json", "status"});
  ASSERT_EQ(run.code, 0) << run.err;
  const auto status = JsonOf(run);
  EXPECT_EQ(status["flags"]["moving"], 1);
  EXPECT_EQ(status["flags"]["bit1"], 0);
  EXPECT_EQ(status["flags"]["bit2"], 1);
  // All eight axes are listed, although only the first two were given a position here.
  ASSERT_EQ(status["axes_mm"].size(), 8u);
  EXPECT_DOUBLE_EQ(status["axes_mm"][0].get<double>(), 125.5);
  EXPECT_DOUBLE_EQ(status["axes_mm"][1].get<double>(), -42.25);
  EXPECT_DOUBLE_EQ(status["run"]["position_mm"][0].get<double>(), 1.0);
  EXPECT_DOUBLE_EQ(status["run"]["position_mm"][1].get<double>(), -2.0);
  EXPECT_DOUBLE_EQ(status["run"]["position_mm"][2].get<double>(), 3.5);
  EXPECT_EQ(status["run"]["flags"][0], 1);

  const KxctlRun human = Run({"status"});
  ASSERT_EQ(human.code, 0) << human.err;
  EXPECT_NE(human.out.find("-42.250"), std::string::npos) << human.out;
}

// The library call is kept as a function so that it runs inside the loop, after the frames are
// cleared, and not while the table is being built.
struct MotionCase {
  std::vector<std::string> args;
  std::function<std::uint32_t()> same;  // the library call the command stands for
};

// Each command is run through kxctl and then called directly on the same simulator, and the frames
// are compared. A kxctl run also opens the connection, which sends frames of its own, so only its
// last frame counts as the command.
TEST_F(KxctlControl, MotionCommandsSendWhatTheirFunctionSends) {
  ASSERT_EQ(StartSim(), 0u);
  const MotionCase cases[] = {
      {{"home"}, [] { return KX_HomeXY(); }},
      {{"home", "z"}, [] { return KX_HomeZ(); }},
      {{"home", "u"}, [] { return KX_HomeU(); }},
      {{"home", "a"}, [] { return KX_HomeA(); }},
      {{"home", "b"}, [] { return KX_HomeB(); }},
      {{"home", "focus"}, [] { return KX_FocusZ(); }},
      {{"jog", "x", "12.5"}, [] { return KX_AxisMoveEx(1, 12.5, 0); }},
      {{"jog", "y", "-3.25", "--mode", "2"}, [] { return KX_AxisMoveEx(2, -3.25, 2); }},
      {{"jog", "6", "100", "--mode", "3"}, [] { return KX_AxisMoveEx(6, 100, 3); }},
      {{"stop"}, [] { return KX_StopProcess(); }},
      {{"pause"}, [] { return KX_PauseProcess(); }},
      {{"resume"}, [] { return KX_RestoreProcess(); }},
  };
  for (const auto& c : cases) {
    Sim().ClearFrames();
    const KxctlRun run = Run(c.args);
    ASSERT_EQ(run.code, 0) << c.args.front() << ": " << run.err;
    const auto sent = Sim().Frames();
    ASSERT_FALSE(sent.empty());
    // Drops the frames of the kxctl run, so that the list read next holds just the direct call.
    Sim().ClearFrames();
    ASSERT_EQ(c.same(), 0u);
    const auto expected = Sim().Frames();
    // The test's own connection is already open, so the call must add exactly one frame.
    ASSERT_EQ(expected.size(), 1u);
    EXPECT_EQ(sent.back().clear, expected.back().clear) << c.args.front();
  }
}

TEST_F(KxctlControl, ARefusedCommandNamesItsFunction) {
  StartSimOnly();
  sim::Faults faults;
  // Letting one frame through allows the open to succeed, so the refusal falls on the stop itself
  // and the message names KX_StopProcess.
  faults.refuseAfterFrames = 1;  // the board id read at the open, then every frame refused
  Sim().SetFaults(faults);
  const KxctlRun run = Run({"stop"});
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.err, "kxctl: KX_StopProcess failed with status 2: the controller refused the frame\n");
}

// The order matters for the clock: the unset case has to run before KX_SetSystemTime, because the
// simulator keeps the time between runs.
TEST_F(KxctlControl, MessagesSayWhatHappened) {
  ASSERT_EQ(StartSim(), 0u);
  // Relative modes move by the distance, absolute ones to the position.
  const KxctlRun by = Run({"jog", "x", "10", "--mode", "2"});
  ASSERT_EQ(by.code, 0) << by.err;
  EXPECT_EQ(by.out, "axis 1 moving by 10.000 mm\n");
  const KxctlRun to = Run({"jog", "x", "10", "--mode", "1"});
  EXPECT_EQ(to.out, "axis 1 moving to 10.000 mm\n");
  // A clock never set reads month and day 0: no date is made up for it.
  const KxctlRun unset = Run({"--json", "info"});
  ASSERT_EQ(unset.code, 0) << unset.err;
  EXPECT_EQ(JsonOf(unset)["clock"], "not set");
  ASSERT_EQ(KX_SetSystemTime(2026, 3, 14, 15, 9), 0u);
  const KxctlRun set = Run({"--json", "info"});
  // The month was given as 3 and must be printed with two digits.
  EXPECT_EQ(JsonOf(set)["clock"], "2026-03-14 15:09");
}

// The axis letter comes back as its number, z as 3, next to the position and mode as they were
// given.
TEST_F(KxctlControl, MotionCommandsReportWhatTheySentAsJson) {
  StartSimOnly();
  const KxctlRun run = Run({"--json", "jog", "z", "7.5", "--mode", "1"});
  ASSERT_EQ(run.code, 0) << run.err;
  const auto out = JsonOf(run);
  EXPECT_EQ(out["axis"], 3);
  EXPECT_DOUBLE_EQ(out["position_mm"].get<double>(), 7.5);
  EXPECT_EQ(out["mode"], 1);
}

}  // namespace
}  // namespace kx::test
