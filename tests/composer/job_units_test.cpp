// The unit column of the job command table: every row's arguments converted from the
// host's numbers by their units, against integers worked out by hand, and read back.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <span>
#include <utility>
#include <vector>

#include "wire/job_commands.h"

namespace kx::wire {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Of(const JobCommandBytes& c) { return Bytes(c.View().begin(), c.View().end()); }

struct UnitCase {
  double host;  // a whole unit's number is given as an integer
  std::int64_t carried;
};

constexpr std::int64_t kMax32 = 2147483647;
constexpr std::int64_t kMin32 = -2147483647 - 1;

// Worked out by hand from each unit's rule; the edges each rule has are here.
constexpr UnitCase kNearest[] = {
    {1.0, 1000},   {0.0025, 3},  {-0.0025, -3}, {-1.2344, -1234}, {0.0004, 0},
    {-0.0, 0},     {3e6, kMax32}, {-3e6, kMin32}, {NAN, 0},
};
constexpr UnitCase kTruncated[] = {
    {1.0, 1000}, {0.0025, 2}, {-0.0025, -2}, {-1.2349, -1234}, {0.0009, 0}, {3e6, kMax32}, {-3e6, kMin32}, {NAN, 0},
};
// Percentages: halves of a code are cut; beyond 0..100 the code wraps in 14 bits.
constexpr UnitCase kPowerWraps[] = {
    {100, 16383}, {50, 8191}, {0, 0}, {1, 163}, {150, 8190}, {-1, 16221}, {200, 16382}, {NAN, 0},
};
// The same percentages, the fraction clamped to 0..1 first.
constexpr UnitCase kPowerClamps[] = {
    {100, 16383}, {50, 8191}, {0, 0}, {1, 163}, {150, 16383}, {-1, 0}, {200, 16383}, {NAN, 0},
};
constexpr UnitCase kSpeeds[] = {{100, 100000}, {0.0015, 1}, {-0.0015, -1}, {-2.5, -2500}, {3e6, kMax32}, {NAN, 0}};
// The first laser's delays are clamped to 0..30000 before the thousandfold.
constexpr UnitCase kDelays1[] = {{1.5, 1500}, {-5, 0}, {30000, 30000000}, {40000, 30000000}, {0.0019, 1}, {NAN, 0}};
constexpr UnitCase kDelays2[] = {{1.5, 1500}, {-5, -5000}, {40000, 40000000}, {0.0019, 1}, {3e6, kMax32}};
// At most 40, never below the code 1.
constexpr UnitCase kIntervals[] = {{0.5, 500000}, {40, 40000000}, {100, 40000000}, {1e-9, 1}, {0.0000015, 1}};
constexpr UnitCase kLengths[] = {{15.9, 15}, {0.999, 0}, {-15.9, -15}, {3e9, kMax32}};
constexpr UnitCase kWhole[] = {{0, 0}, {127, 127}, {-1, -1}, {8191, 8191}, {-8192, -8192}, {0x3220, 0x3220}};
constexpr UnitCase kWords[] = {{0x41424344, 0x41424344}, {0x20202020, 0x20202020}, {0, 0}};

std::span<const UnitCase> CasesOf(JobUnit unit) {
  switch (unit) {
    case JobUnit::kMicronNearest: return kNearest;
    case JobUnit::kMicronTruncated: return kTruncated;
    case JobUnit::kPower: return kPowerWraps;
    case JobUnit::kPowerClamped: return kPowerClamps;
    case JobUnit::kSpeed: return kSpeeds;
    case JobUnit::kLaserDelay: return kDelays1;
    case JobUnit::kLaserDelay2: return kDelays2;
    case JobUnit::kInterval: return kIntervals;
    case JobUnit::kLengthMm: return kLengths;
    case JobUnit::kText: return kWords;
    case JobUnit::kRaw:
    case JobUnit::kMicronDelta:
    case JobUnit::kRegister: break;
  }
  return kWhole;
}

const UnitCase& CaseOf(JobUnit unit, std::size_t k) {
  const auto cases = CasesOf(unit);
  return cases[k % cases.size()];
}

// The host's number of argument Arg of Id in case k, of the type the composer hands over.
template <JobCommandId Id, std::size_t Arg>
auto HostOf(std::size_t k) {
  constexpr JobUnit unit = UnitOf(Id, Arg);
  if constexpr (IsWholeUnit(unit))
    return static_cast<std::int64_t>(CaseOf(unit, k).host);
  else
    return CaseOf(unit, k).host;
}

constexpr std::size_t kCasesPerRow = 9;  // the longest list above

// One row: for each case, the bytes from the host's numbers, by the compile-time and the
// run-time encoder, are those of the integers worked out by hand.
template <JobCommandId Id, std::size_t... Arg>
void CheckRow(std::index_sequence<Arg...>) {
  constexpr const JobCommandLayout& row = LayoutOf(Id);
  for (std::size_t k = 0; k < kCasesPerRow; ++k) {
    SCOPED_TRACE(testing::Message() << row.name << ", case " << k);
    const Bytes want = Of(EncodeJob<Id>(row.sub, CaseOf(UnitOf(Id, Arg), k).carried...));
    EXPECT_EQ(Of(ComposeJob<Id>(row.sub, HostOf<Id, Arg>(k)...)), want);
    EXPECT_EQ(Of(ComposeJobCommand(Id, row.sub, HostOf<Id, Arg>(k)...)), want);
  }
}

template <std::size_t... Row>
void CheckEveryRow(std::index_sequence<Row...>) {
  (([] {
     constexpr auto id = static_cast<JobCommandId>(Row);
     if constexpr (LayoutOf(id).length != 0) CheckRow<id>(std::make_index_sequence<LayoutOf(id).argCount>{});
   }()),
   ...);
}

TEST(JobUnits, EveryRowConvertsItsArgumentsByTheirUnits) {
  CheckEveryRow(std::make_index_sequence<kJobCommands.size()>{});
}

// The rows whose unit decides the bytes the composer's functions have always written.
TEST(JobUnits, TheColumnNamesEachCommandsRule) {
  using I = JobCommandId;
  using U = JobUnit;
  const struct {
    I id;
    std::size_t arg;
    U unit;
  } rows[] = {
      {I::kMoveAbs, 0, U::kMicronNearest},       {I::kMoveRel, 1, U::kMicronDelta},
      {I::kAxisMoveXY, 1, U::kMicronNearest},    {I::kPenOffset, 1, U::kMicronNearest},
      {I::kDocMaxPoint, 0, U::kMicronNearest},   {I::kLayerMinPoint, 2, U::kMicronNearest},
      {I::kProcessTopLeft, 0, U::kMicronTruncated}, {I::kArrayRepeat, 3, U::kMicronTruncated},
      {I::kFeedRepeat, 1, U::kMicronTruncated},  {I::kDisplayOffset, 1, U::kMicronTruncated},
      {I::kMaxPowerEx, 0, U::kPower},            {I::kLayerMaxPower2, 1, U::kPower},
      {I::kLayerMinPowerEx, 1, U::kPowerClamped}, {I::kLaserOnDelay, 0, U::kLaserDelay},
      {I::kLaserOffDelay2, 0, U::kLaserDelay2},  {I::kLaserInterval, 0, U::kInterval},
      {I::kLayerSpeed, 1, U::kSpeed},            {I::kLengthRegister, 2, U::kLengthMm},
      {I::kLayerColour, 1, U::kRaw},             {I::kDelay, 0, U::kRaw},
  };
  for (const auto& r : rows) EXPECT_EQ(UnitOf(r.id, r.arg), r.unit) << LayoutOf(r.id).name << " argument " << r.arg;
}

TEST(JobUnits, ARunTimeUnitTakesIntegersAsNumbersAndCutsFractionsOfWholeUnits) {
  EXPECT_EQ(ToCarried(JobUnit::kPower, 50), 8191);
  EXPECT_EQ(ToCarried(JobUnit::kMicronNearest, -2), -2000);
  EXPECT_EQ(ToCarried(JobUnit::kRaw, 2.9), 2);
  EXPECT_EQ(ToCarried(JobUnit::kRaw, -2.9), -2);
  EXPECT_EQ(ToCarried(JobUnit::kRaw, NAN), 0);
  EXPECT_EQ(ToCarried(JobUnit::kRaw, 0xFFFFFFFFu), 0xFFFFFFFFll);
  EXPECT_EQ(ToCarried(JobUnit::kText, 4294967295.0), 0xFFFFFFFFll);
}

// ---- Reading back -----------------------------------------------------------------------

TEST(JobUnits, CarriedIntegersReadBackInTheHostsUnits) {
  const struct {
    JobUnit unit;
    std::int64_t carried;
    double host;
  } cases[] = {
      {JobUnit::kMicronNearest, -1234, -1.234}, {JobUnit::kMicronTruncated, 2500, 2.5},
      {JobUnit::kMicronDelta, -8192, -8.192},   {JobUnit::kPower, 16383, 100.0},
      {JobUnit::kPower, 0, 0.0},                {JobUnit::kPowerClamped, 16383, 100.0},
      {JobUnit::kSpeed, 100000, 100.0},         {JobUnit::kLaserDelay, 1500, 1.5},
      {JobUnit::kLaserDelay2, -5000, -5.0},     {JobUnit::kInterval, 500000, 0.5},
      {JobUnit::kLengthMm, 15, 15.0},           {JobUnit::kRaw, 0xFFFFFFFFll, 4294967295.0},
      {JobUnit::kRegister, 800, 800.0},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(ToHost(c.unit, c.carried), c.host) << c.carried;
  // A code between the ends: the reader's percentage, as it has always been worked out.
  EXPECT_EQ(ToHost(JobUnit::kPower, 8191), 8191 * 100.0 / 16383.0);
}

// What the reader reports goes back to the very integer through a nearest unit, so a
// converted file carries the positions of the one it came from.
TEST(JobUnits, NearestPositionsSurviveTheWayBack) {
  for (std::int64_t um = -3'000'000; um <= 3'000'000; um += 997) {
    ASSERT_EQ(ToCarried(JobUnit::kMicronNearest, ToHost(JobUnit::kMicronNearest, um)), um);
    ASSERT_EQ(ToCarried(JobUnit::kMicronNearest, ToHost(JobUnit::kMicronDelta, um)), um);
  }
  for (const std::int64_t um : {kMax32, kMin32, std::int64_t{-1}, std::int64_t{1}})
    EXPECT_EQ(ToCarried(JobUnit::kMicronNearest, ToHost(JobUnit::kMicronNearest, um)), um);
}

// A power read back and written again in the base form gives a code no higher than it was
// and at most one lower; the extended form's clamp never changes a code of 0..16383.
TEST(JobUnits, PowerCodesOnTheWayBack) {
  for (std::int64_t code = 0; code <= 16383; ++code) {
    const double percent = ToHost(JobUnit::kPower, code);
    const std::int64_t again = ToCarried(JobUnit::kPower, percent);
    ASSERT_TRUE(again == code || again == code - 1) << code;
    ASSERT_EQ(ToCarried(JobUnit::kPowerClamped, percent), again) << code;
  }
  EXPECT_EQ(ToCarried(JobUnit::kPower, ToHost(JobUnit::kPower, 16383)), 16383);
}

}  // namespace
}  // namespace kx::wire
