// Access to single parameters by identifier through the C interface: defaults from load,
// the accepted values of each field, identifiers that name nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "kxlib.h"

namespace {

struct Default {
  int32_t id;
  double value;
};

TEST(MachinePara, RecordsHoldTheirDefaultsFromLoad) {
  const Default cases[] = {
      {0x1000, 200.0}, {0x1001, 3000.0}, {0x1005, 3000.0}, {0x1008, 100},   {0x1102, 10000.0},
      {0x1106, 80.0},  {0x1108, 80.0},   {0x1301, 1},      {0x1302, 1},     {0x1303, 0},
      {0x1501, 1},     {0x1502, 5.0},    {0x1505, 10000.0}, {0x1508, 1000.0}, {0x150E, 50.0},
      {0x1512, 3.0},   {0x1521, 0},
      // Vendor: per-axis fields of axes 1, 2 and 6, general fields.
      {0x003, 0.35},   {0x004, 1000.0},  {0x007, 8000.0},  {0x00A, 1.0},    {0x00E, 3000.0},
      {0x012, 0},      {0x10A, 1.0},     {0x803, 0.35},    {0x808, 5000.0}, {0x403, 1.0},
      {0x407, 100.0},  {0x40B, 5000.0},  {0x40D, 0.5},     {0x41E, 0.5},    {0x507, 50.0},
      {0x509, 50.0},   {0x42B, 0},       {0x600, 0},       {0x643, 0},
  };
  for (const auto& c : cases) {
    double value = -12345;
    ASSERT_EQ(KX_GetMachinePara(c.id, &value), 0) << std::hex << c.id;
    EXPECT_EQ(value, c.value) << std::hex << c.id;
  }
}

TEST(MachinePara, IdentifiersThatNameNoFieldReturn3AndLeaveTheValue) {
  const int32_t ids[] = {0x013, 0x0FF, 0x113, 0x4FE, 0x42D, 0x4FF, 0x514, 0x602,
                         0x60F, 0x650,  0x604, 0x654, 0x6FF, 0x700 + 19, 0x900, 0xFFF, 0x100B, 0x1109,
                         0x1206, 0x130B, 0x1402, 0x1522, 0x1600, 0x1FFF, 0x2000, -1, INT32_MIN, 0x644};
  for (int32_t id : ids) {
    double value = 7.0;
    EXPECT_EQ(KX_GetMachinePara(id, &value), 3) << std::hex << id;
    EXPECT_EQ(value, 7.0);
    EXPECT_EQ(KX_SetMachinePara(id, 1.0), 3) << std::hex << id;
  }
  EXPECT_EQ(KX_GetMachinePara(0x1000, nullptr), 3);
}

struct SetCase {
  int32_t id;
  double given;
  uint16_t status;
  double stored;  // read back by KX_GetMachinePara (the old value when refused)
};

TEST(MachinePara, SetAppliesEachFieldsRule) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const SetCase cases[] = {
      // Truncated, then 1 to 200.
      {0x1008, 0.5, 3, 100}, {0x1008, 201, 3, 100}, {0x1008, 150.9, 0, 150}, {0x1008, 200.9, 0, 200},
      {0x1008, nan, 3, 100},
      // Truncated, then 0 to 2; exactly 0 or 1.
      {0x1006, 2.9, 0, 2}, {0x1006, 3, 3, 0}, {0x1006, -0.5, 0, 0}, {0x1006, -1, 3, 0}, {0x1105, 0.5, 3, 0}, {0x1105, 1, 0, 1},
      // Clamped reals.
      {0x1107, 150, 0, 100.0}, {0x1107, -4, 0, 0}, {0x1107, 55.5, 0, 55.5}, {0x1107, nan, 0, 0},
      {0x1108, 250, 0, 200.0},
      // Any value, truncated.
      {0x1509, -7.9, 0, -7}, {0x1204, 2.7, 0, 2}, {0x1204, 1e12, 0, INT32_MIN},
      // Magnitudes.
      {0x1521, -2.5, 0, 2.5}, {0x151A, -2e6, 0, 1000000}, {0x151A, -3.5, 0, 3.5},
      // Truncated and clamped.
      {0x1519, 200000, 0, 100000}, {0x1519, -1, 0, 0}, {0x151B, 5, 0, 1}, {0x151C, 12.9, 0, 7},
      // 0 stores 0, anything else 1.
      {0x1507, -3, 0, 1}, {0x1507, 0, 0, 0}, {0x1520, nan, 0, 1},
      // Any real.
      {0x1000, -123.456, 0, -123.456},
      // Vendor per-axis: offset 12 exactly 0 or 1; offset 18 truncated and clamped to 0..7.
      {0x00C, 0.5, 3, 0}, {0x00C, 1.0, 0, 1}, {0x112, 9, 0, 7}, {0x812, -2, 0, 0}, {0x80F, 3.9, 0, 3},
      // Vendor general.
      {0x50A, 4.7, 0, 3}, {0x50B, 4.7, 0, 1}, {0x423, -1, 0, 0}, {0x427, 0.1, 0, 1}, {0x401, 2.5, 0, 2},
      {0x401, 3, 3, 0}, {0x500, 2, 0, 2}, {0x500, -1, 3, 0}, {0x501, 3, 0, 3}, {0x502, 2, 3, 0},
      {0x601, nan, 0, 1}, {0x632, 4, 0, 1},
      // Hours held as seconds.
      {0x42B, 2.5, 0, 2.5}, {0x42B, -1, 0, 0}, {0x42B, nan, 0, 0},
  };
  for (const auto& c : cases) {
    const uint16_t status = KX_SetMachinePara(c.id, c.given);
    EXPECT_EQ(status, c.status) << std::hex << c.id << " " << c.given;
    double value = -999;
    ASSERT_EQ(KX_GetMachinePara(c.id, &value), 0);
    EXPECT_EQ(value, c.stored) << std::hex << c.id << " " << c.given;
    // Put the default back so that a refused case sees the value it expects.
    if (c.status == 0) KX_SetMachinePara(c.id, c.id == 0x1008 ? 100 : 0);
  }
}

TEST(MachinePara, HoursAreStoredAsWholeSeconds) {
  ASSERT_EQ(KX_SetMachinePara(0x42B, 1.0 / 3600 * 1.5), 0);  // 1.5 s truncates to 1 s
  double hours = 0;
  ASSERT_EQ(KX_GetMachinePara(0x42B, &hours), 0);
  EXPECT_EQ(hours, 1 / 3600.0);
  // Beyond 32 bits of seconds: the largest count, never a negative one.
  ASSERT_EQ(KX_SetMachinePara(0x42B, 1e9), 0);
  ASSERT_EQ(KX_GetMachinePara(0x42B, &hours), 0);
  EXPECT_EQ(hours, 2147483647 / 3600.0);
}

TEST(MachinePara, Fields1505And1508AreOneValue) {
  ASSERT_EQ(KX_SetMachinePara(0x1505, 30), 0);
  double v = 0;
  ASSERT_EQ(KX_GetMachinePara(0x1508, &v), 0);
  EXPECT_EQ(v, 3.0);
  ASSERT_EQ(KX_SetMachinePara(0x1508, 7.5), 0);
  ASSERT_EQ(KX_GetMachinePara(0x1505, &v), 0);
  EXPECT_EQ(v, 75.0);
}

TEST(MachinePara, FieldsOfOneAxisLeaveTheOtherAxesAlone) {
  ASSERT_EQ(KX_SetMachinePara(0x203, 1.25), 0);  // axis 3, offset 3
  for (int32_t id : {0x003, 0x103, 0x303, 0x703, 0x803}) {
    double v = 0;
    ASSERT_EQ(KX_GetMachinePara(id, &v), 0);
    EXPECT_EQ(v, 0.35) << std::hex << id;
  }
  double v = 0;
  ASSERT_EQ(KX_GetMachinePara(0x203, &v), 0);
  EXPECT_EQ(v, 1.25);
}

}  // namespace
