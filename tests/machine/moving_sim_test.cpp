// The simulator that moves, seen through the library over loopback: manual motion, a job
// executed segment by segment, stop and pause, and what the counters, log and document
// times say afterwards. The time scale keeps every wait short.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <cmath>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "handlers/job_stream.h"
#include "handlers/machine_family.h"
#include "kxlib.h"
#include "machine/job_estimate.h"
#include "support/sim_session.h"

namespace kx::test {
namespace {

using Clock = std::chrono::steady_clock;

// Drives the simulated machine through the C interface and compares the positions, status bits,
// counters, log and trace it reports with worked-out motion. The fixture starts the simulator and
// fixes the axis limits. Each test then picks a time scale before it commands motion: 0 finishes
// motion without real waiting, while a small fraction leaves enough real time to poll, stop or
// pause. Trace times stay in model seconds whatever the scale, so durations are checked against
// the trapezoid formula and not the wall clock.
struct Point {
  double x, y;  // mm
};

class MovingSim : public SimSession {
 protected:
  void SetUp() override {
    ASSERT_EQ(StartSim(), 0u);
    machine::MachineConfig config;
    // Top speed in mm/s, then acceleration in mm/s². The expected times in the job test repeat 300
    // and 2000 as literals, so both places must change together.
    config.axes[0] = {300, 2000};
    config.axes[1] = {300, 2000};
    ASSERT_TRUE(Machine().Configure(config));
  }
  sim::MovingMachine& Machine() { return Sim().Family<sim::MachineFamily>().Machine(); }

  static double Pos(std::uint16_t axis) {
    // Starts at a value no test expects, so a call that fails without writing cannot pass for a
    // position. EXPECT is used because ASSERT cannot return from a non-void function.
    double mm = -1;
    EXPECT_EQ(KX_GetAxisPos(axis, &mm), 0u);
    return mm;
  }
  static std::uint32_t Moving() {
    std::uint32_t moving = 9;
    EXPECT_EQ(KX_IsMove(&moving), 0u);
    return moving;
  }
  // Polls until the machine stops (or 10 s), returning the X positions seen while moving.
  static std::vector<double> PollUntilStill(std::uint16_t axis) {
    std::vector<double> seen;
    const auto end = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < end) {
      // The position is read before the moving state, so a kept sample was taken with the motion
      // still unfinished; the reading that meets a stopped machine is dropped. Running into the
      // deadline is no failure here, so callers must check the end state.
      const double p = Pos(axis);
      if (Moving() == 0) break;
      seen.push_back(p);
    }
    return seen;
  }
  // A job of long lines in X: `lines` of 100 mm each at 50 mm/s.
  static void ComposeLongLines(int lines) {
    ASSERT_EQ(KX_StrtWFile(nullptr), 0u);
    ASSERT_EQ(KX_wPListVel(0, 50), 0u);
    ASSERT_EQ(KX_wMoveTo(0, 0), 0u);
    // Even lines run to X = 100 and odd ones back to 0, so an even count ends at X = 0. An ASSERT
    // failing here leaves only this helper, not the calling test.
    for (int i = 0; i < lines; ++i) ASSERT_EQ(KX_wLineTo(i % 2 ? 0 : 100, 0), 0u);
    ASSERT_EQ(KX_wSetFileEnd(), 0u);
  }
  static void WaitUntilMoving() {
    // Waits for X above 0 as well as the moving state, because the job opens with a move to the
    // origin and callers need a position that is really under way. Gives up silently after 10 s.
    const auto end = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < end && (Moving() == 0 || Pos(1) <= 0)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
};

TEST_F(MovingSim, AJogRisesToItsTargetWhileTheMovingBitIsSet) {
  machine::MachineConfig config = Machine().Config();
  config.axes[0] = {100, 1000};  // 100 mm take 1.1 s
  ASSERT_TRUE(Machine().Configure(config));
  // The 1.1 s of model time become about 0.28 s of real time, enough for several polls.
  ASSERT_TRUE(Machine().SetTimeScale(0.25));
  ASSERT_EQ(KX_AxisMoveEx(1, 100.0, 0), 0u);
  const auto seen = PollUntilStill(1);
  ASSERT_GE(seen.size(), 3u) << "the motion was over before it could be watched";
  // Equal neighbours are allowed, since two polls can read the same position.
  for (std::size_t i = 1; i < seen.size(); ++i) EXPECT_GE(seen[i], seen[i - 1]) << i;
  EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](double p) { return p > 0 && p < 100; }));
  for (const double p : seen) EXPECT_LE(p, 100.0);
  EXPECT_DOUBLE_EQ(Pos(1), 100.0);
  EXPECT_EQ(Moving(), 0u);
  RunInfo info{};
  ASSERT_EQ(KX_ReadRunInfo(&info), 0u);
  // Axis numbers in calls start at 1, but these arrays start at 0, so index 0 is axis 1.
  EXPECT_DOUBLE_EQ(info.position[0], 100.0);
  EXPECT_EQ(info.flag[0], 0);
}

TEST_F(MovingSim, ManualCommandsEndWhereARealMachineWould) {
  ASSERT_TRUE(Machine().SetTimeScale(0));
  // The rows depend on their order: each starts where the one before ended. X goes to 50, the
  // relative 10 makes it 60, and the Y and Z rows must leave that 60 alone.
  struct Case {
    const char* name;
    std::function<std::uint32_t()> call;
    double x, y, z;
  } cases[] = {
      {"XY absolute", [] { return KX_AxisMoveXY(50, 20, 0); }, 50, 20, 0},
      {"X relative", [] { return KX_AxisMoveEx(1, 10, 2); }, 60, 20, 0},
      {"Y absolute line", [] { return KX_AxisMove(2, 5, 0, 1); }, 60, 5, 0},
      {"Z", [] { return KX_AxisMoveEx(3, 12.5, 0); }, 60, 5, 12.5},
      {"home XY", [] { return KX_HomeXY(); }, 0, 0, 12.5},
      {"focus", [] { return KX_FocusZ(); }, 0, 0, 5},
      {"home Z", [] { return KX_HomeZ(); }, 0, 0, 0},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(c.call(), 0u) << c.name;
    EXPECT_DOUBLE_EQ(Pos(1), c.x) << c.name;
    EXPECT_DOUBLE_EQ(Pos(2), c.y) << c.name;
    EXPECT_DOUBLE_EQ(Pos(3), c.z) << c.name;
    EXPECT_EQ(Moving(), 0u) << c.name;
  }
  // A preset position is where the next motion starts from.
  Sim().SetRegister(0x221, 7000);
  // The register holds micrometres: 7000 is 7 mm, and the relative 3 mm lead to 10.
  ASSERT_EQ(KX_AxisMoveEx(1, 3, 2), 0u);
  EXPECT_DOUBLE_EQ(Pos(1), 10.0);
}

TEST_F(MovingSim, AHeldKeyMovesItsAxisUntilReleased) {
  ASSERT_TRUE(Machine().SetTimeScale(0.05));
  ASSERT_EQ(KX_KeyDown(17), 0u);  // the second key: X forwards
  WaitUntilMoving();
  ASSERT_EQ(KX_KeyUp(1), 0u);
  EXPECT_EQ(Moving(), 0u);
  const double stopped = Pos(1);
  EXPECT_GT(stopped, 0);
  // 50 ms at scale 0.05 are 1 s of model time, so an axis still moving would show it.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_DOUBLE_EQ(Pos(1), stopped);
  EXPECT_DOUBLE_EQ(Pos(2), 0.0);
}

// A square on layer 0 and a circle on layer 1, streamed in direct mode and executed.
TEST_F(MovingSim, AJobRunsItsLinesWithTheLaserOnAndTakesTheModelsTime) {
  ASSERT_TRUE(Machine().SetTimeScale(0));
  TempDir dir;
  ASSERT_TRUE(Machine().SetTraceFile(dir.File("trace.txt")));
  const double speed0 = 50, speed1 = 80;
  std::vector<std::pair<Point, Point>> lines, moves;
  Point at{0, 0};
  ASSERT_EQ(KX_StrtWFile(nullptr), 0u);
  ASSERT_EQ(KX_wPListVel(0, speed0), 0u);
  ASSERT_EQ(KX_wPListVel(1, speed1), 0u);
  ASSERT_EQ(KX_wPListMaxP(0, 1, 60), 0u);
  ASSERT_EQ(KX_wPListMaxP(1, 1, 30), 0u);
  // Records what the trace should hold: `at` follows the commanded position, so each segment
  // starts where the last one ended, whether that was a move or a line.
  const auto move = [&](Point p) {
    ASSERT_EQ(KX_wMoveTo(p.x, p.y), 0u);
    moves.push_back({at, p});
    at = p;
  };
  const auto line = [&](Point p) {
    ASSERT_EQ(KX_wLineTo(p.x, p.y), 0u);
    lines.push_back({at, p});
    at = p;
  };
  ASSERT_EQ(KX_wSetLayerNum(0), 0u);
  move({10, 10});
  for (const Point p : {Point{60, 10}, Point{60, 60}, Point{10, 60}, Point{10, 10}}) line(p);
  // Index of the first circle line; below it layer 0, its speed and its power apply.
  const std::size_t squareLines = lines.size();
  ASSERT_EQ(KX_wSetLayerNum(1), 0u);
  const double pi = std::acos(-1.0);
  // The circle's rightmost point, 110 + 25, so the 72nd chord closes it.
  move({135, 35});
  for (int i = 1; i <= 72; ++i) line({110 + 25 * std::cos(2 * pi * i / 72), 35 + 25 * std::sin(2 * pi * i / 72)});
  ASSERT_EQ(KX_wSetFileEnd(), 0u);
  ASSERT_TRUE(Machine().WaitIdle(5000));

  const auto trace = Machine().Trace();
  std::vector<sim::TraceSegment> on, off;
  // Splitting keeps the order within each kind, so on[i] pairs with lines[i].
  for (const auto& t : trace) (t.line ? on : off).push_back(t);
  ASSERT_EQ(on.size(), lines.size());
  ASSERT_EQ(off.size(), moves.size());
  const auto um = [](double mm) { return std::round(mm * 1000); };
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_NEAR(on[i].from[0], um(lines[i].first.x), 1.0) << i;
    EXPECT_NEAR(on[i].from[1], um(lines[i].first.y), 1.0) << i;
    EXPECT_NEAR(on[i].to[0], um(lines[i].second.x), 1.0) << i;
    EXPECT_NEAR(on[i].to[1], um(lines[i].second.y), 1.0) << i;
    EXPECT_EQ(on[i].layer, i < squareLines ? 0 : 1) << i;
    EXPECT_NEAR(on[i].power, i < squareLines ? 60 : 30, 0.01) << i;
  }
  for (const auto& m : off) EXPECT_EQ(m.power, 0);

  // Every segment starts and ends at rest: a trapezoid at the line's speed (or the axes'
  // top speed for moves) and the axes' acceleration, both taken along the path.
  double expected = 0;
  const auto add = [&](const std::pair<Point, Point>& s, double v) {
    const double dx = s.second.x - s.first.x, dy = s.second.y - s.first.y;
    const double length = std::hypot(dx, dy);
    // Part of the path carried by the busier axis, which reaches its limit first. The move from
    // (0,0) to (10,10) has 0.707, so the path may reach 424 mm/s. A segment of zero length would
    // divide by zero; this job has none.
    const double share = std::max(std::fabs(dx), std::fabs(dy)) / length;
    const double vmax = std::min(v, 300 / share), a = 2000 / share;
    // Reaching vmax and braking again takes vmax²/a of path. A 50 mm side at 50 mm/s needs 1.25
    // mm, giving 1 + 0.025 s. A 2.18 mm chord is too short for 80 mm/s and takes the triangular
    // form.
    expected += length >= vmax * vmax / a ? length / vmax + vmax / a : 2 * std::sqrt(length / a);
  };
  for (std::size_t i = 0; i < lines.size(); ++i) add(lines[i], i < squareLines ? speed0 : speed1);
  // The huge speed leaves the axes' top speed as the only cap.
  for (const auto& m : moves) add(m, 1e9);
  const double total = trace.back().end - trace.front().start;
  EXPECT_NEAR(total, expected, expected * 0.01);
  // The estimate is the same model: it agrees exactly.
  const auto estimate = machine::EstimateJob(Sim().Family<sim::JobStream>().Stream(), Machine().Config());
  EXPECT_NEAR(estimate.seconds, total, 1e-9);
  ASSERT_EQ(estimate.layers.size(), 2u);

  // The trace file has one line per segment: time, from, to, power, layer.
  ASSERT_TRUE(Machine().SetTraceFile(""));
  std::ifstream in(dir.File("trace.txt"));
  std::vector<std::string> fileLines;
  for (std::string l; std::getline(in, l);) fileLines.push_back(l);
  ASSERT_EQ(fileLines.size(), trace.size());
  // Segment 0 is the move to (10,10), so segment 1 is the first side of the square, ending at X =
  // 60. The in-memory text is cut to the file line's length, as getline drops the line ending.
  EXPECT_EQ(fileLines[1], sim::TraceLine(trace[1]).substr(0, fileLines[1].size()));
  double t = -1, x0, y0, x1, y1, p;
  int layer = -2;
  ASSERT_EQ(std::sscanf(fileLines[1].c_str(), "%lf %lf,%lf %lf,%lf %lf %d", &t, &x0, &y0, &x1, &y1, &p, &layer), 7);
  EXPECT_DOUBLE_EQ(x1, 60.0);
  EXPECT_DOUBLE_EQ(p, 60.0);
  EXPECT_EQ(layer, 0);
}

TEST_F(MovingSim, AStoredDocumentRunsWhenSelectedAndIsCountedAndLogged) {
  ASSERT_TRUE(Machine().SetTimeScale(0));
  ASSERT_EQ(KX_SetSystemTime(26, 3, 4, 10, 20), 0u);
  ASSERT_EQ(KX_StrtDownFile("SQUARE"), 0u);
  ComposeLongLines(4);  // 400 mm at 50 mm/s: about 8 s
  // Between StrtDownFile and the selection the job is only stored; nothing has run yet.
  ASSERT_EQ(Machine().State().runs, 0u);
  ASSERT_EQ(KX_StrtSelDocument(1), 0u);
  ASSERT_TRUE(Machine().WaitIdle(5000));
  // Four lines of 100/50 + 50/2000 = 2.025 s make about 8.1 s, seen below as 8 whole seconds and
  // about 8100 ms.
  const double seconds = Machine().Trace().back().end - Machine().Trace().front().start;
  EXPECT_GT(seconds, 8);

  std::uint32_t works = 0, docWorks = 0, workTime = 0, runTime = 0;
  ASSERT_EQ(KX_GetTotalWorkNum(&works), 0u);
  EXPECT_EQ(works, 1u);
  ASSERT_EQ(KX_GetDocumentWorkNum(1, &docWorks), 0u);
  EXPECT_EQ(docWorks, 1u);
  ASSERT_EQ(KX_GetTotalWorkTime(&workTime), 0u);
  EXPECT_EQ(workTime, static_cast<std::uint32_t>(seconds));  // whole seconds
  ASSERT_EQ(KX_GetPreWorkTime(&runTime), 0u);
  EXPECT_NEAR(runTime, seconds * 1000, 1.0);  // milliseconds

  std::uint16_t entries = 0, newest = 0;
  ASSERT_EQ(KX_GetLogIndex(&entries, &newest), 0u);
  EXPECT_EQ(entries, 2u);
  EXPECT_EQ(newest, 1u);
  std::uint16_t dt[6] = {};
  std::int32_t event = 0;
  ASSERT_EQ(KX_ReadLog(0, dt, &event), 0u);
  EXPECT_EQ(event, sim::kLogJobStart);
  EXPECT_EQ(std::vector<std::uint16_t>(dt, dt + 6), (std::vector<std::uint16_t>{26, 3, 4, 10, 20, 0}));
  ASSERT_EQ(KX_ReadLog(1, dt, &event), 0u);
  EXPECT_EQ(event, sim::kLogJobEnd);
  // The clock was set to a full minute and advances with model time, so the seconds field equals
  // the run time as long as the job stays under a minute.
  EXPECT_EQ(dt[5], static_cast<std::uint16_t>(seconds));
  ASSERT_EQ(KX_GetFileStartTime(1, dt), 0u);
  EXPECT_EQ(std::vector<std::uint16_t>(dt, dt + 6), (std::vector<std::uint16_t>{26, 3, 4, 10, 20, 0}));
  ASSERT_EQ(KX_GetFileFinishTime(1, dt), 0u);
  EXPECT_EQ(dt[5], static_cast<std::uint16_t>(seconds));
}

TEST_F(MovingSim, StopEndsTheJobAndCountsOneRun) {
  ASSERT_TRUE(Machine().SetTimeScale(0.05));  // 40 s of lines in 2 s
  ComposeLongLines(20);
  WaitUntilMoving();
  ASSERT_EQ(KX_StopProcess(), 0u);
  EXPECT_EQ(Moving(), 0u);
  const double stopped = Pos(1);
  // 2 s of model time, about one whole line, so a job still running would have moved X.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_DOUBLE_EQ(Pos(1), stopped);
  EXPECT_EQ(Moving(), 0u);
  // A zero timeout asks whether the machine is idle already, without giving it time to become so.
  EXPECT_TRUE(Machine().WaitIdle(0));
  MachineStatus status{};
  ASSERT_EQ(KX_GetMachineStauts(&status), 0u);
  EXPECT_EQ(status.bit1, 0u);  // no job running
  std::uint32_t works = 0;
  ASSERT_EQ(KX_GetTotalWorkNum(&works), 0u);
  EXPECT_EQ(works, 1u);
  // The segment in progress is cut short in the trace at the stopping point, in micrometres.
  EXPECT_NEAR(Machine().Trace().back().to[0], std::round(stopped * 1000), 1.0);
  std::uint16_t dt[6] = {};
  std::int32_t event = 0;
  // Entry 0 is the job's start; entry 1 tells a stopped job from one that ran to its end.
  ASSERT_EQ(KX_ReadLog(1, dt, &event), 0u);
  EXPECT_EQ(event, sim::kLogJobStopped);
}

TEST_F(MovingSim, PauseHoldsTheJobAndResumeFinishesIt) {
  ASSERT_TRUE(Machine().SetTimeScale(0.02));  // 40 s of lines in 0.8 s
  ComposeLongLines(20);
  WaitUntilMoving();
  ASSERT_EQ(KX_PauseProcess(), 0u);
  MachineStatus status{};
  ASSERT_EQ(KX_GetMachineStauts(&status), 0u);
  // A paused job stands still yet still counts as running: moving is clear while bit1 and bit2 are
  // set.
  EXPECT_EQ(status.moving, 0u);
  EXPECT_EQ(status.bit1, 1u);
  EXPECT_EQ(status.bit2, 1u);
  const double held = Pos(1);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_DOUBLE_EQ(Pos(1), held);
  ASSERT_EQ(KX_RestoreProcess(), 0u);
  ASSERT_TRUE(Machine().WaitIdle(5000));
  EXPECT_DOUBLE_EQ(Pos(1), 0.0);  // the last line ends at X = 0
  const auto trace = Machine().Trace();
  const double total = trace.back().end - trace.front().start;
  // The estimate covers motion only, while the trace's span includes the time held. The margin of
  // 2 s sits well below the 5 s pause.
  const double estimate = machine::EstimateJob(Sim().Family<sim::JobStream>().Stream(), Machine().Config()).seconds;
  EXPECT_GT(total, estimate + 2);  // 100 ms of pause at this scale are 5 s of model time
}

}  // namespace
}  // namespace kx::test
