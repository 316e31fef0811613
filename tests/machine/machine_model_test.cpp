// The machine model without a simulator: motion profiles, and the steps a job becomes.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "machine/job_estimate.h"
#include "machine/job_interpreter.h"
#include "machine/motion_plan.h"
#include "machine/motion_profile.h"
#include "support/byte_builders.h"
#include "wire/job_commands.h"

namespace kx::test {
namespace {

using machine::StepKind;
using wire::JobCommandId;

// Tests the path from job bytes to timed motion one stage at a time. The interpreter turns encoded
// commands into steps, Plan gives a step the speed and acceleration its axes allow, and a profile
// tells how far along the path the machine is at a given time. EstimateJob is checked on a small
// job for its total and its time per layer. Step targets are in micrometres, while lengths and
// speeds of profiles are in millimetres.
TEST(MotionProfile, TrapezoidsAndTriangles) {
  struct Case {
    double length, speed, accel, duration;
  } cases[] = {
      {100, 100, 1000, 1.1},                 // reaches its speed: L/v + v/a
      {10, 100, 1000, 2 * std::sqrt(0.01)},  // too short: 2 sqrt(L/a)
      {0, 100, 1000, 0},
  };
  // Speeding up to 100 mm/s and stopping again takes 100 * 100 / 1000 = 10 mm. The 10 mm row is
  // therefore the border, where both formulas give 0.2 s.
  for (const auto& c : cases) {
    const auto p = machine::MakeProfile(c.length, c.speed, c.accel);
    EXPECT_NEAR(p.Duration(), c.duration, 1e-12) << c.length;
    // Speeding up and slowing down mirror each other, so half the time covers half the length.
    EXPECT_NEAR(p.DistanceAt(p.Duration() / 2), c.length / 2, 1e-9) << c.length;
    // A time after the end gives the full length, not a point beyond it.
    EXPECT_DOUBLE_EQ(p.DistanceAt(p.Duration() + 1), c.length);
    // Never backwards, never past the end.
    double last = 0;
    for (int i = 0; i <= 100; ++i) {
      const double d = p.DistanceAt(p.Duration() * i / 100);
      EXPECT_GE(d, last);
      EXPECT_LE(d, c.length + 1e-9);
      last = d;
    }
  }
}

TEST(MotionPlan, TheTightestAxisLimitsADiagonal) {
  machine::MachineConfig config;
  // Each axis has its top speed first and its acceleration second.
  config.axes[0] = {100, 1000};
  config.axes[1] = {50, 500};
  machine::Step step;
  step.target = {30000, 40000};  // 50 mm: 3/5 in X, 4/5 in Y
  const auto s = machine::Plan({}, step, config);
  // Y allows 50 / 0.8 = 62.5 mm/s and 500 / 0.8 = 625 mm/s^2 along the path; X more.
  EXPECT_NEAR(s.profile.speed, 62.5, 1e-9);
  EXPECT_NEAR(s.profile.accel, 625, 1e-9);
  step.speed = 20;  // the job's own speed when lower
  EXPECT_NEAR(machine::Plan({}, step, config).profile.speed, 20, 1e-9);
}

// Feeds the whole job at once and copies each step until Next gives null. The interpreter starts
// from default state, so positions count from zero.
std::vector<machine::Step> Steps(const Bytes& job) {
  machine::JobInterpreter in;
  in.Reset({}, {});
  in.Feed(job);
  std::vector<machine::Step> out;
  while (const auto* s = in.Next()) out.push_back(*s);
  return out;
}

// Appends one encoded command, so the order of the calls is the order in the job. The sub byte
// carries what some commands keep there, such as the axis code.
template <JobCommandId Id, typename... V>
void Put(Bytes& out, std::uint8_t sub, V... values) {
  const auto c = wire::EncodeJob<Id>(sub, values...);
  out.insert(out.end(), c.View().begin(), c.View().end());
}

TEST(JobInterpreter, ArraysRepeatTheirBodyAtTheSpacings) {
  Bytes job;
  Put<JobCommandId::kArrayStart>(job, 0, 0);
  Put<JobCommandId::kArrayRepeat>(job, 0, 3, 2, 20000, 5000);
  Put<JobCommandId::kMoveAbs>(job, 0, 1000, 1000);
  Put<JobCommandId::kLineRelX>(job, 0, 2000);
  Put<JobCommandId::kArrayEnd>(job, 0);
  Put<JobCommandId::kJobEnd>(job, 0);
  std::vector<std::pair<double, double>> lineEnds;
  for (const auto& s : Steps(job))
    if (s.kind == StepKind::kMotion && s.line) lineEnds.emplace_back(s.target[0], s.target[1]);
  // Three columns 20000 apart and two rows 5000 apart, with X running fastest. The body's absolute
  // move shifts with each copy: the line ends at 1000 + 2000 = 3000, then at 23000 and 43000.
  const std::vector<std::pair<double, double>> want = {{3000, 1000},  {23000, 1000}, {43000, 1000},
                                                       {3000, 6000},  {23000, 6000}, {43000, 6000}};
  EXPECT_EQ(lineEnds, want);
}

TEST(JobInterpreter, AxisCodesAreTheBaseOnesUntilTheJobUsesExtendedForms) {
  Bytes base, extended;
  Put<JobCommandId::kAxisMove>(base, 0x08 | 3, 7000);  // base code 3: Z
  // This move goes to where the axes already are and yields no step, yet it switches the meaning
  // of the axis codes after it.
  Put<JobCommandId::kAxisMoveXY>(extended, 0x08, 0, 0);
  Put<JobCommandId::kAxisMove>(extended, 0x08 | 3, 7000);  // extended code 3: U
  const auto b = Steps(base);
  ASSERT_EQ(b.size(), 1u);
  EXPECT_EQ(b[0].target[2], 7000);
  const auto e = Steps(extended);
  ASSERT_EQ(e.size(), 1u);
  EXPECT_EQ(e[0].target[3], 7000);
  EXPECT_EQ(e[0].target[2], 0);
}

TEST(JobInterpreter, DelaysSpeedsAndPowers) {
  Bytes job;
  Put<JobCommandId::kLayerSpeed>(job, 0, 2, 40000);       // layer 2: 40 mm/s
  // Power is a share of a 14-bit full scale, so 8191 is a hair under half, hence the tolerance
  // below.
  Put<JobCommandId::kLayerMaxPower1>(job, 0, 2, 8191);     // layer 2: 50 %
  Put<JobCommandId::kLaserOnDelay>(job, 0, 3000);          // 3 ms
  Put<JobCommandId::kLayerNumber>(job, 0, 2);
  Put<JobCommandId::kLineRelX>(job, 0, 5000);
  Put<JobCommandId::kDelay>(job, 0, 250);                  // 250 ms
  Put<JobCommandId::kMoveRelX>(job, 0, -5000);
  Put<JobCommandId::kJobEnd>(job, 0);
  const auto steps = Steps(job);
  // The layer settings give no steps of their own. The five are the laser-on dwell, the line, the
  // delay, the move back and the end.
  ASSERT_EQ(steps.size(), 5u);
  EXPECT_EQ(steps[0].kind, StepKind::kDwell);  // the laser-on delay before the line
  EXPECT_DOUBLE_EQ(steps[0].seconds, 0.003);
  EXPECT_TRUE(steps[1].line);
  EXPECT_DOUBLE_EQ(steps[1].speed, 40);
  EXPECT_NEAR(steps[1].power, 50, 0.01);
  EXPECT_EQ(steps[1].layer, 2);
  EXPECT_EQ(steps[2].kind, StepKind::kDwell);
  EXPECT_DOUBLE_EQ(steps[2].seconds, 0.25);
  EXPECT_FALSE(steps[3].line);
  EXPECT_EQ(steps[4].kind, StepKind::kEnd);
  const auto estimate = machine::EstimateJob(job);
  EXPECT_TRUE(estimate.ended);
  ASSERT_EQ(estimate.layers.size(), 1u);
  EXPECT_EQ(estimate.layers[0].layer, 2);
  // Layer 2 is the only one selected, so the dwells and the move without laser count towards it
  // too.
  EXPECT_NEAR(estimate.layers[0].seconds, estimate.seconds, 1e-12);
}

}  // namespace
}  // namespace kx::test
