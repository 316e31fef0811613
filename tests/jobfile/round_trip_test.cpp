// Jobs composed with the composer's functions, loaded back and converted.
#include <gtest/gtest.h>

#include <vector>

#include "job_file_fixtures.h"

namespace kx::test {
namespace {

struct Expected {
  std::uint16_t kind;
  std::vector<double> values;
};

// Percentages travel as 14-bit codes: one code step is the precision of a power.
constexpr double kPowerStep = 100.0 / 16383.0;

class RoundTripTest : public ::testing::Test {
 protected:
  // Composes the job and returns the items its calls describe, in order.
  std::vector<Expected> ComposeJob(const std::string& path) {
    const std::uint8_t flags[] = {1, 2, 3, 4, 5};
    EXPECT_EQ(KX_StrtWFile(path.c_str()), 0u);
    EXPECT_EQ(KX_wStrtProcess(), 0u);
    EXPECT_EQ(KX_wSetRefPointMode(1), 0u);
    EXPECT_EQ(KX_wSetFlagInfo(flags, sizeof flags), 0u);
    EXPECT_EQ(KX_wSetMatLayer(7), 0u);
    EXPECT_EQ(KX_wPListVel(3, 12.5), 0u);
    EXPECT_EQ(KX_wPListMinP(3, 1, 20), 0u);
    EXPECT_EQ(KX_wPListMaxP(3, 2, 80), 0u);
    EXPECT_EQ(KX_wSetLayerNum(3), 0u);
    EXPECT_EQ(KX_wSetWorkMode(2), 0u);
    EXPECT_EQ(KX_wSetLayerBlower(1), 0u);
    EXPECT_EQ(KX_wLaserOn(1.5), 0u);
    EXPECT_EQ(KX_wSetLaserInterval(0.25), 0u);
    EXPECT_EQ(KX_ExwSetMinPower(10, 20, 1), 0u);
    EXPECT_EQ(KX_ExwSetImdPower(30, 40, 1), 0u);
    EXPECT_EQ(KX_wSetThroughPower(2, 50), 0u);
    EXPECT_EQ(KX_wMoveTo(10, -2.5), 0u);
    EXPECT_EQ(KX_wLineTo(20, -2.5), 0u);
    EXPECT_EQ(KX_wLineTo(20, 5.25), 0u);
    EXPECT_EQ(KX_wLineTo(18.5, 4.0), 0u);
    EXPECT_EQ(KX_wMoveTo(100, 100), 0u);
    EXPECT_EQ(KX_wSetPenOffset(1.5, -2.5), 0u);
    EXPECT_EQ(KX_wAxisMove(3, 12.5, 0, 2), 0u);
    EXPECT_EQ(KX_wAxisMove(5, 1, 2, 3), 0u);
    EXPECT_EQ(KX_wArrayStrt(1), 0u);
    EXPECT_EQ(KX_wArrayRepeat(2, 3, 10, 20), 0u);
    EXPECT_EQ(KX_wArrayEnd(), 0u);
    EXPECT_EQ(KX_wSetFileEnd(), 0u);
    return {
        {2, {}},
        {0, {1}},
        {256, {3, 12.5}},
        {257, {3, 1, 20}},
        {258, {3, 2, 80}},
        {769, {3}},
        {768, {2}},
        {771, {1}},
        {772, {1.5}},
        {1026, {0.25}},
        {780, {1, 10}},
        {780, {2, 20}},
        {1031, {1, 30}},
        {1031, {2, 40}},
        {774, {2, 50}},
        {1024, {10, -2.5}},
        {1025, {20, -2.5}},
        {1025, {20, 5.25}},
        {1025, {18.5, 4.0}},
        {1024, {100, 100}},
        {11, {1.5, -2.5}},
        {1027, {3, 12.5, 0, 2}},
        {1027, {5, 1, 2, 3}},
        {512, {1}},
        {517, {2, 3, 10, 20}},
        {518, {}},
        {6, {}},
    };
  }

  static bool IsPower(std::uint16_t kind) {
    return kind == 257 || kind == 258 || kind == 780 || kind == 781 || kind == 774 || kind == 1031;
  }

  static void ExpectItems(const std::vector<KX_JobDataItem>& items, const std::vector<Expected>& expected) {
    ASSERT_EQ(items.size(), expected.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
      EXPECT_EQ(items[i].kind, expected[i].kind) << "item " << i;
      ASSERT_EQ(items[i].valueCount, expected[i].values.size()) << "item " << i;
      for (std::size_t v = 0; v < expected[i].values.size(); ++v) {
        // The last value of a power item is the percentage, good to one code step.
        const bool power = IsPower(items[i].kind) && v + 1 == expected[i].values.size();
        EXPECT_NEAR(items[i].values[v], expected[i].values[v], power ? kPowerStep : 1e-9)
            << "item " << i << " value " << v + 1;
      }
    }
  }

  TempDir dir_;
};

TEST_F(RoundTripTest, ComposedJobLoadsIntoTheItemsOfItsCalls) {
  const std::string path = dir_.File("job.u");
  const auto expected = ComposeJob(path);
  ASSERT_EQ(KX_IsValidUFile(path.c_str()), 0);
  ASSERT_EQ(KX_UFile_Load(path.c_str()), 0);
  ExpectItems(AllItems(), expected);
}

TEST_F(RoundTripTest, ComposedFlagInformationAndMaterialLayerReadBack) {
  const std::string path = dir_.File("job.u");
  ComposeJob(path);
  std::uint8_t buffer[400];
  std::uint16_t count = 0;
  ASSERT_EQ(KX_UFile_GetFlagInfo(path.c_str(), buffer, &count), 0);
  ASSERT_EQ(count, 8);
  EXPECT_EQ(Bytes(buffer, buffer + 8), (Bytes{1, 2, 3, 4, 5, 0, 0, 0}));
  const Bytes before = ReadJob(path);
  ASSERT_EQ(KX_UFile_ModifyMatLayer(path.c_str(), 12), 0);
  const Bytes after = ReadJob(path);
  ASSERT_EQ(after.size(), before.size());
  std::size_t differing = 0;
  for (std::size_t i = 0; i < after.size(); ++i) differing += after[i] != before[i];
  EXPECT_EQ(differing, 1u);
  ASSERT_EQ(KX_UFile_Load(path.c_str()), 0);
  EXPECT_EQ(AllItems().size(), 27u);
}

// A converted job still validates and loads; its motion and settings read the same, and
// the base power forms it had are now in their extended form, which the item table does
// not report.
TEST_F(RoundTripTest, ConvertedJobLoadsAndValidates) {
  const std::string path = dir_.File("job.u");
  const std::string converted = dir_.File("converted.u");
  auto expected = ComposeJob(path);
  ASSERT_EQ(KX_UFile_OudToOuE(path.c_str(), converted.c_str()), 0);
  ASSERT_EQ(KX_IsValidUFile(converted.c_str()), 0);
  ASSERT_EQ(KX_UFile_Load(converted.c_str()), 0);
  std::vector<Expected> remaining;
  for (auto& e : expected) {
    if (e.kind == 257 || e.kind == 258 || e.kind == 780 || e.kind == 774) continue;  // now C0 / C1
    if (e.kind == 1027) continue;  // now extended axis codes
    remaining.push_back(e);
  }
  ExpectItems(AllItems(), remaining);
  // The flag information was copied through.
  std::uint8_t buffer[400];
  std::uint16_t count = 0;
  ASSERT_EQ(KX_UFile_GetFlagInfo(converted.c_str(), buffer, &count), 0);
  EXPECT_EQ(count, 8);
}

}  // namespace
}  // namespace kx::test
