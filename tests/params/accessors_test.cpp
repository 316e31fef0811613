// The accessors over a fake register port: addressing by axis, laser and index, and
// what a failure leaves behind.
#include <gtest/gtest.h>

#include "fake_port.h"
#include "params/accessors.h"

namespace kx::params {
namespace {

using test::Access;
using test::FakePort;

// The bases are not evenly spaced: axis 4 is at 0x050 but axis 5 at 0x080, so its offset 0xA is
// register 0x08A. The value 1.5 is written as 1500.
TEST(AxisAccessors, AddressAxisBasePlusOffsetAndRejectAxesOutsideOneToSix) {
  const std::uint16_t bases[] = {0x020, 0x030, 0x040, 0x050, 0x080, 0x090};
  for (int axis = 1; axis <= 6; ++axis) {
    FakePort port;
    ASSERT_EQ(WriteAxisValue(port, axis, 0xA, rules::kScaled1000, 1.5), 0);
    EXPECT_EQ(port.log, (std::vector<Access>{{true, static_cast<std::uint16_t>(bases[axis - 1] + 0xA), 1500}}));
  }
  // An axis out of range is turned away with status 1 before the port is used, and the caller's
  // value is kept.
  for (int axis : {0, 7, -1, 100}) {
    FakePort port;
    double value = 4.0;
    FieldList fields;
    EXPECT_EQ(WriteAxisValue(port, axis, 0xA, rules::kScaled1000, 1.5), 1);
    EXPECT_EQ(ReadAxisValue(port, axis, 0xA, rules::kScaled1000, value), 1);
    EXPECT_EQ(ReadAxisFlags(port, axis, fields), 1);
    EXPECT_EQ(WriteAxisFlags(port, axis, fields), 1);
    EXPECT_TRUE(port.log.empty()) << "axis " << axis;
    EXPECT_EQ(value, 4.0);
  }
}

// Axis 2 has base 0x030, so offset 0xE is register 0x03E. Writing 9 stores 5. On reading,
// 0xFFFFFFF0 is taken as the signed number -16 and clamps to 0, not to 5.
TEST(AxisAccessors, ClampedOffsetEClampsBothWays) {
  FakePort port;
  ASSERT_EQ(WriteAxisValue(port, 2, 0xE, rules::kClamped0To5, 9), 0);
  EXPECT_EQ(port.registers[0x03E], 5u);
  port.registers[0x03E] = 0xFFFFFFF0;
  double value = 0;
  ASSERT_EQ(ReadAxisValue(port, 2, 0xE, rules::kClamped0To5, value), 0);
  EXPECT_EQ(value, 0.0);
}

// A laser number outside 1 to 6 is not an error: the cases 0, 7, 9 and -3 all write to the
// registers of laser 1. Callers that need a range check must make it themselves.
TEST(LaserAccessors, EveryIndexIsAcceptedAndUnknownOnesMeanLaserOne) {
  struct Case {
    int laser;
    std::uint16_t scaled, plain1, plain2, plain3, tenths;
  };
  const Case cases[] = {
      {1, 0x011, 0x012, 0x013, 0x01A, 0x01B}, {2, 0x017, 0x018, 0x019, 0x01C, 0x01D},
      {3, 0x065, 0x063, 0x064, 0x066, 0x067}, {4, 0x06A, 0x068, 0x069, 0x06B, 0x06C},
      {5, 0x06F, 0x06D, 0x06E, 0x070, 0x071}, {6, 0x074, 0x072, 0x073, 0x075, 0x076},
      {0, 0x011, 0x012, 0x013, 0x01A, 0x01B}, {7, 0x011, 0x012, 0x013, 0x01A, 0x01B},
      {9, 0x011, 0x012, 0x013, 0x01A, 0x01B}, {-3, 0x011, 0x012, 0x013, 0x01A, 0x01B},
  };
  for (const auto& c : cases) {
    FakePort port;
    ASSERT_EQ(WriteLaserValue(port, c.laser, LaserColumn::kScaled, 2.5), 0);
    ASSERT_EQ(WriteLaserValue(port, c.laser, LaserColumn::kPlain1, 7.9), 0);
    // Plain columns drop the fraction towards zero, so 7.9 goes out as 7 and -7.9 as -7, not -8.
    ASSERT_EQ(WriteLaserValue(port, c.laser, LaserColumn::kPlain2, -7.9), 0);
    ASSERT_EQ(WriteLaserValue(port, c.laser, LaserColumn::kPlain3, 100), 0);
    ASSERT_EQ(WriteLaserValue(port, c.laser, LaserColumn::kTenths, 0.5), 0);
    const std::vector<Access> expected = {{true, c.scaled, 2500},
                                          {true, c.plain1, 7},
                                          {true, c.plain2, static_cast<std::uint32_t>(-7)},
                                          {true, c.plain3, 100},
                                          {true, c.tenths, 5}};
    EXPECT_EQ(port.log, expected) << "laser " << c.laser;
  }
  FakePort port;
  port.registers[0x067] = 3;
  double tenths = 0;
  ASSERT_EQ(ReadLaserValue(port, 3, LaserColumn::kTenths, tenths), 0);
  // The comparison is exact, so the order of arithmetic matters: 3 * 0.1 is not the same double as
  // 3 / 10.0.
  EXPECT_EQ(tenths, 3 * 0.1);
}

// Each set has its own index range and its own status for an index outside it: 1 for three of
// them, 3 for kThreeSet. Even and odd sets interleave, so index 8 is 0x140 + 2 * 5 = 0x14A in one
// and 0x14B in the other. The other two sets have gaps, so their addresses cannot be worked out
// from the index alone.
TEST(IndexedSets, MapIndexesToRegistersAndRejectOthersWithTheSetsStatus) {
  struct Case {
    const IndexedSet* set;
    int index;
    std::uint16_t status;
    std::uint16_t address;  // when accepted
  };
  const Case cases[] = {
      {&kFiveSet, 1, 0, 0x01E},  {&kFiveSet, 2, 0, 0x077},  {&kFiveSet, 5, 0, 0x07A},
      {&kFiveSet, 0, 1, 0},      {&kFiveSet, 6, 1, 0},      {&kEvenSet, 3, 0, 0x140},
      {&kEvenSet, 8, 0, 0x14A},  {&kEvenSet, 2, 1, 0},      {&kEvenSet, 9, 1, 0},
      {&kOddSet, 3, 0, 0x141},   {&kOddSet, 6, 0, 0x147},   {&kOddSet, 8, 0, 0x14B},
      {&kOddSet, 1, 1, 0},       {&kThreeSet, 1, 0, 0x115}, {&kThreeSet, 2, 0, 0x116},
      {&kThreeSet, 3, 0, 0x12D}, {&kThreeSet, 0, 3, 0},     {&kThreeSet, 4, 3, 0},
  };
  for (const auto& c : cases) {
    FakePort port;
    port.registers[c.address] = 2000;
    double value = -1;
    EXPECT_EQ(ReadIndexedValue(port, *c.set, c.index, value), c.status) << c.index;
    // The scaled value 1234.5 is cut to 1234, not rounded.
    EXPECT_EQ(WriteIndexedValue(port, *c.set, c.index, 1.2345), c.status) << c.index;
    if (c.status == 0) {
      EXPECT_EQ(value, 2.0);
      EXPECT_EQ(port.log, (std::vector<Access>{{false, c.address, 2000}, {true, c.address, 1234}}));
    } else {
      EXPECT_EQ(value, -1);
      EXPECT_TRUE(port.log.empty());
    }
  }
}

TEST(ValueAccessors, AFailedReadLeavesTheValueAndAWriteReturnsItsStatus) {
  FakePort port;
  // The port fails from its first access on. The two failure codes differ so that each result can
  // be traced to a read or a write.
  port.failFrom = 0;
  port.readFailure = 1;
  port.writeFailure = 4;
  double value = 9.5;
  FieldList fields;
  // A nonzero field shows that ReadFlags leaves the list alone until the read has succeeded.
  fields[3] = 7;
  EXPECT_EQ(ReadValue(port, 0x005, rules::kScaled1000, value), 1);
  EXPECT_EQ(ReadFlags(port, 0x010, layouts::kReg010, fields), 1);
  EXPECT_EQ(value, 9.5);
  EXPECT_EQ(fields[3], 7u);
  EXPECT_EQ(WriteValue(port, 0x005, rules::kScaled1000, 1.0), 4);
}

TEST(ValueAccessors, FlagReadClearsTheListBeforeFillingIt) {
  FakePort port;
  port.registers[0x13B] = 0x0001;
  FieldList fields;
  // Stale nines in every entry would make the final comparison fail if any field were left unset.
  for (auto& v : fields.values) v = 9;
  ASSERT_EQ(ReadFlags(port, 0x13B, layouts::kReg13B, fields), 0);
  FieldList expected;
  expected[0] = 1;
  EXPECT_EQ(fields.values, expected.values);
}

}  // namespace
}  // namespace kx::params
