// The host's numbers written through the units of the command table and read back by the
// job file reader through the same units: what a host composes is what it reads.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <vector>

#include "jobfile/job_item_parser.h"
#include "kxlib.h"
#include "wire/job_commands.h"

namespace kx::jobfile {
namespace {

using wire::ComposeJobCommand;
using wire::JobCommandBytes;
using I = wire::JobCommandId;

struct RoundTrip {
  const char* what;
  JobCommandBytes command;
  std::uint16_t kind;
  std::vector<double> values;
};

// Values a millimetre, a percentage or a speed whose carried integer is exact, so that the
// reader's number is the host's own.
std::vector<RoundTrip> Cases() {
  return {
      {"line to", ComposeJobCommand(I::kLineAbs, 0, -1.234, 2500.5), KX_ITEM_LINE, {-1.234, 2500.5}},
      {"document minimum", ComposeJobCommand(I::kDocMinPoint, 0, 0.001, -7.25), KX_ITEM_DOCUMENT_MIN_POINT,
       {0.001, -7.25}},
      {"layer maximum", ComposeJobCommand(I::kLayerMaxPoint, 0, 3, 120.5, -0.75), KX_ITEM_LAYER_MAX_POINT,
       {3, 120.5, -0.75}},
      {"array repeat", ComposeJobCommand(I::kArrayRepeat, 0, 4, 2, 20.125, 5.5), KX_ITEM_ARRAY_REPEAT,
       {4, 2, 20.125, 5.5}},
      {"feed repeat", ComposeJobCommand(I::kFeedRepeat, 0, 9, -3.5), KX_ITEM_FEED_REPEAT, {9, -3.5}},
      {"process top left", ComposeJobCommand(I::kProcessTopLeft, 0, 10.0, 0.5), KX_ITEM_PROCESS_TOP_LEFT,
       {10.0, 0.5}},
      {"layer speed", ComposeJobCommand(I::kLayerSpeed, 0, 2, 40.5), KX_ITEM_LAYER_SPEED, {2, 40.5}},
      {"axis speed", ComposeJobCommand(I::kAxisSpeed, 0, 0.25), KX_ITEM_AXIS_SPEED, {0.25}},
      {"laser on delay", ComposeJobCommand(I::kLaserOnDelay, 0, 1.5), KX_ITEM_LASER_ON_DELAY, {1.5}},
      {"second laser off delay", ComposeJobCommand(I::kLaserOffDelay2, 0, -2.0), KX_ITEM_LASER2_OFF_DELAY, {-2.0}},
      {"laser interval", ComposeJobCommand(I::kLaserInterval, 0, 0.25), KX_ITEM_LASER_INTERVAL, {0.25}},
      {"delay", ComposeJobCommand(I::kDelay, 0, 250u), KX_ITEM_DELAY, {250}},
      {"layer colour", ComposeJobCommand(I::kLayerColour, 0, 1, 0xFF8000u), KX_ITEM_LAYER_COLOUR, {1, 0xFF8000}},
      {"maximum power 100 %", ComposeJobCommand(I::kMaxPower2, 0, 100.0), KX_ITEM_MAX_POWER, {2, 100.0}},
      {"layer minimum power 0 %", ComposeJobCommand(I::kLayerMinPower1, 0, 5, 0.0), KX_ITEM_LAYER_MIN_POWER,
       {5, 1, 0.0}},
  };
}

TEST(UnitRoundTrip, TheReaderGivesBackTheHostsNumbers) {
  for (const auto& c : Cases()) {
    SCOPED_TRACE(c.what);
    JobItemParser parser;
    const auto item = parser.ParseJobCommand(c.command.View());
    ASSERT_TRUE(item.has_value());
    EXPECT_EQ(item->kind, c.kind);
    ASSERT_EQ(item->valueCount, c.values.size());
    for (std::size_t i = 0; i < c.values.size(); ++i) EXPECT_EQ(item->values[i], c.values[i]) << "value " << i;
  }
}

// Relative moves: the reader adds up the same nearest micrometres the composer differenced.
TEST(UnitRoundTrip, RelativeStepsAddUpToTheirPositions) {
  JobItemParser parser;
  ASSERT_TRUE(parser.ParseJobCommand(ComposeJobCommand(I::kMoveAbs, 0, 1.0, 2.0).View()));
  const auto step = parser.ParseJobCommand(ComposeJobCommand(I::kLineRel, 0, 1500, -2500).View());
  ASSERT_TRUE(step.has_value());
  EXPECT_EQ(step->kind, KX_ITEM_LINE);
  EXPECT_DOUBLE_EQ(step->values[0], 2.5);
  EXPECT_DOUBLE_EQ(step->values[1], -0.5);
}

}  // namespace
}  // namespace kx::jobfile
