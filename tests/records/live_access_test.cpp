// Parameters read and written live by identifier through the C interface, against the
// simulator: the registers each identifier reaches, what the library's record keeps, the
// identifiers and values refused, and failed exchanges.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "kxlib.h"
#include "register_log.h"

namespace kx::records::test {
namespace {

using Live = Session;

double Held(int32_t id) {
  double v = -12345;
  EXPECT_EQ(KX_GetMachinePara(id, &v), 0) << std::hex << id;
  return v;
}

struct GetCase {
  int32_t id;
  std::uint16_t reg;
  std::uint32_t raw;
  double value;     // handed out
  int32_t alsoId;   // another identifier of the same held value, or 0
  double alsoValue;
};

TEST_F(Live, GetExReadsTheFieldsRegisterAndKeepsTheValue) {
  Start();
  const GetCase cases[] = {
      // Offset 3: AxisBase + 1 in millionths; offset 4: AxisBase + 6 in thousandths.
      {0x003, 0x021, 1234567, 1234567 * 0.000001, 0, 0},
      {0x803, 0x091, static_cast<std::uint32_t>(-2000000), -2.0, 0, 0},
      {0x104, 0x036, 2500, 2.5, 0, 0},
      {0x704, 0x086, static_cast<std::uint32_t>(-1), -0.001, 0, 0},
      // Offset 12: 1 only when field 3 (bit 12) of the axis flag word is set.
      {0x00C, 0x020, 0x1000, 1, 0, 0},
      {0x20C, 0x040, 0xEFFF, 0, 0, 0},
      // 0x1501: field 12 of 0x100 (bit 15 alone 1, bit 14 alone 2, both 3).
      {0x1501, 0x100, 0x8000, 1, 0, 0},
      {0x1501, 0x100, 0x4000, 2, 0, 0},
      {0x1501, 0x100, 0xC000, 3, 0, 0},
      {0x1501, 0x100, 0x3FFF, 0, 0, 0},
      // 0x1505 and 0x1508 are one value in 0x11F, 0x1505 seen times 10.
      {0x1508, 0x11F, 1500, 1.5, 0x1505, 15.0},
      {0x1505, 0x11F, 2500, 25.0, 0x1508, 2.5},
  };
  for (const auto& c : cases) {
    Sim().SetRegister(c.reg, c.raw);
    Sim().ClearFrames();
    double value = -1;
    ASSERT_EQ(KX_GetMachineParaEx(c.id, &value), 0) << std::hex << c.id;
    EXPECT_EQ(value, c.value) << std::hex << c.id;
    EXPECT_EQ(Sent(), std::vector<Op>{Read(c.reg)}) << std::hex << c.id;
    EXPECT_EQ(Held(c.id), c.value) << std::hex << c.id;
    if (c.alsoId != 0) {
      EXPECT_EQ(Held(c.alsoId), c.alsoValue) << std::hex << c.alsoId;
    }
  }
}

TEST_F(Live, EveryAxisReachesItsOwnBlock) {
  Start();
  const int32_t idBases[] = {0x000, 0x100, 0x200, 0x300, 0x700, 0x800};
  const std::uint16_t blocks[] = {0x020, 0x030, 0x040, 0x050, 0x080, 0x090};
  for (std::size_t axis = 0; axis < 6; ++axis) {
    const std::uint16_t block = blocks[axis];
    Sim().SetRegister(block + 0x1, 1000000 * static_cast<std::uint32_t>(axis + 1));
    Sim().SetRegister(block + 0x6, 1000 * static_cast<std::uint32_t>(axis + 1));
    Sim().SetRegister(block + 0x0, 0x1000);
    Sim().ClearFrames();
    double v3 = 0, v4 = 0, v12 = 0;
    ASSERT_EQ(KX_GetMachineParaEx(idBases[axis] + 3, &v3), 0);
    ASSERT_EQ(KX_GetMachineParaEx(idBases[axis] + 4, &v4), 0);
    ASSERT_EQ(KX_GetMachineParaEx(idBases[axis] + 12, &v12), 0);
    EXPECT_EQ(Sent(), (std::vector<Op>{Read(block + 0x1), Read(block + 0x6), Read(block)})) << axis + 1;
    EXPECT_EQ(v3, static_cast<double>(axis + 1));
    EXPECT_EQ(v4, static_cast<double>(axis + 1));
    EXPECT_EQ(v12, 1);
    Sim().ClearFrames();
    ASSERT_EQ(KX_SetMachineParaEx(idBases[axis] + 3, 0.5), 0);
    ASSERT_EQ(KX_SetMachineParaEx(idBases[axis] + 4, 0.25), 0);
    ASSERT_EQ(KX_SetMachineParaEx(idBases[axis] + 12, 0), 0);
    EXPECT_EQ(Sent(), (std::vector<Op>{Write(block + 0x1, 500000), Write(block + 0x6, 250), Read(block),
                                       Write(block, 0)}))
        << axis + 1;
  }
}

TEST_F(Live, IdentifiersWithoutLiveAccessReturn3AndSendNothing) {
  Start();
  // 0x409 is a vendor field (KX_GetMachinePara knows it) but not a per-axis one.
  const int32_t ids[] = {0x409, 0x400, 0x600, 0x013, 0x000, 0x005, 0x00B, 0x012, 0x900,
                         0xFFF, 0x1000, 0x1500, 0x1502, 0x1509, 0x1522, 0x1600, 0x2000, -1};
  for (int32_t id : ids) {
    double value = 7.5;
    EXPECT_EQ(KX_GetMachineParaEx(id, &value), 3) << std::hex << id;
    EXPECT_EQ(value, 7.5);
    EXPECT_EQ(KX_SetMachineParaEx(id, 1.0), 3) << std::hex << id;
  }
  double v = 0;
  EXPECT_EQ(KX_GetMachinePara(0x409, &v), 0);
  EXPECT_EQ(KX_GetMachineParaEx(0x003, nullptr), 3);
  EXPECT_TRUE(Sent().empty());
}

struct SetCase {
  int32_t id;
  double given;
  std::uint16_t reg;
  std::uint32_t before;  // the register before (flag words are read first)
  std::vector<Op> ops;
  double held;
};

TEST_F(Live, SetExStoresTheValueAndWritesItAtOnce) {
  Start();
  const SetCase cases[] = {
      {0x003, 1.234567, 0x021, 0, {Write(0x021, 1234567)}, 1.234567},
      {0x804, -2.5, 0x096, 0, {Write(0x096, static_cast<std::uint32_t>(-2500))}, -2.5},
      {0x1508, 2.5, 0x11F, 0, {Write(0x11F, 2500)}, 2.5},
      {0x1505, 30.0, 0x11F, 0, {Write(0x11F, 3000)}, 30.0},
      // Offset 12: the other fields of the axis flag word go back as read.
      {0x00C, 1.0, 0x020, 0xEF30, {Read(0x020), Write(0x020, 0xFF30)}, 1},
      {0x80C, 0.0, 0x090, 0xFF30, {Read(0x090), Write(0x090, 0xEF30)}, 0},
      // 0x1501 goes into field 12 of 0x100 (2 is bit 14), the rest as read.
      {0x1501, 2.0, 0x100, 0x1FF7, {Read(0x100), Write(0x100, 0x5FF7)}, 2},
      {0x1501, 2.9, 0x100, 0x9FF7, {Read(0x100), Write(0x100, 0x5FF7)}, 2},
      {0x1501, 0.0, 0x100, 0xDFF7, {Read(0x100), Write(0x100, 0x1FF7)}, 0},
  };
  for (const auto& c : cases) {
    Sim().SetRegister(c.reg, c.before);
    Sim().ClearFrames();
    ASSERT_EQ(KX_SetMachineParaEx(c.id, c.given), 0) << std::hex << c.id << " " << c.given;
    EXPECT_EQ(Sent(), c.ops) << std::hex << c.id;
    EXPECT_EQ(Held(c.id), c.held) << std::hex << c.id;
  }
  // The view: 0x1505 keeps a tenth of its value in 0x1508.
  EXPECT_EQ(Held(0x1508), 3.0);
}

TEST_F(Live, SetExRefusesValuesOutsideTheFieldsRange) {
  Start();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::pair<int32_t, double> cases[] = {
      {0x00C, 0.5}, {0x00C, 2}, {0x00C, -1}, {0x00C, nan},
      // Checked on the value as given, before truncation.
      {0x1501, 4}, {0x1501, -1}, {0x1501, 3.5}, {0x1501, -0.5}, {0x1501, nan},
  };
  for (const auto& [id, given] : cases) {
    const double before = Held(id);
    EXPECT_EQ(KX_SetMachineParaEx(id, given), 3) << std::hex << id << " " << given;
    EXPECT_EQ(Held(id), before) << std::hex << id;
  }
  EXPECT_TRUE(Sent().empty());
}

TEST_F(Live, FailedExchangesReturnAllBitsSet) {
  Start();
  Sim().SetRegister(0x021, 5000000);
  RefuseAfter(0);
  double value = 9.0;
  EXPECT_EQ(KX_GetMachineParaEx(0x003, &value), 0xFFFF);
  EXPECT_EQ(value, 9.0);
  EXPECT_EQ(Held(0x003), 0.35);  // the default from load
  // A failed write: the record keeps the new value.
  EXPECT_EQ(KX_SetMachineParaEx(0x003, 1.5), 0xFFFF);
  EXPECT_EQ(Held(0x003), 1.5);
  EXPECT_EQ(KX_SetMachineParaEx(0x1505, 40), 0xFFFF);
  EXPECT_EQ(Held(0x1508), 4.0);
}

TEST_F(Live, FlagFieldWriteFailsAfterItsRead) {
  Start();
  Sim().SetRegister(0x100, 0x1FF7);
  RefuseAfter(1);  // the read succeeds, the write is refused
  EXPECT_EQ(KX_SetMachineParaEx(0x1501, 3), 0xFFFF);
  EXPECT_EQ(Held(0x1501), 3);
  EXPECT_EQ(Sent(), (std::vector<Op>{Read(0x100), Write(0x100, 0xDFF7)}));
  EXPECT_EQ(Sim().GetRegister(0x100), 0x1FF7u);
}

TEST_F(Live, RegistersByAddress) {
  Start();
  Sim().SetRegister(0x1234, 0xDEADBEEF);
  uint32_t value = 77;
  ASSERT_EQ(KX_GetMachineParaExx(0x1234, &value), 0);
  EXPECT_EQ(value, 0xDEADBEEFu);
  ASSERT_EQ(KX_SetMachineParaExx(0x3FFF, 0x80000001u), 0);
  EXPECT_EQ(Sim().GetRegister(0x3FFF), 0x80000001u);
  EXPECT_EQ(Sent(), (std::vector<Op>{Read(0x1234), Write(0x3FFF, 0x80000001u)}));
  RefuseAfter(0);
  value = 77;
  EXPECT_EQ(KX_GetMachineParaExx(0x1234, &value), 1);
  EXPECT_EQ(value, 0u);  // set to 0 before the read
  EXPECT_EQ(KX_SetMachineParaExx(0x1234, 1), 2);  // the refused write's status
  EXPECT_EQ(KX_GetMachineParaExx(0x1234, nullptr), 1);
}

TEST_F(Live, UpdateRewritesTheTwoRegistersAsRead) {
  Start();
  Sim().SetRegister(0x107, 5);
  Sim().SetRegister(0x10B, 0xFFFFFFF9);
  ASSERT_EQ(KX_UpdateMachinePara(), 0);
  EXPECT_EQ(Sent(), (std::vector<Op>{Read(0x107), Read(0x10B), Write(0x107, 5), Write(0x10B, 0xFFFFFFF9)}));
  EXPECT_TRUE(Sim().RegisterWritten(0x107));
  EXPECT_TRUE(Sim().RegisterWritten(0x10B));
}

TEST_F(Live, UpdateStopsAtTheFirstFailingStep) {
  Start();
  // Failing step, its status (a refused read gives 1, a refused write 2).
  const std::pair<int, uint16_t> cases[] = {{0, 1}, {1, 1}, {2, 2}, {3, 2}};
  for (auto [step, status] : cases) {
    Sim().ClearFrames();
    RefuseAfter(step);
    EXPECT_EQ(KX_UpdateMachinePara(), status) << step;
    EXPECT_EQ(Sent().size(), static_cast<std::size_t>(step + 1)) << step;
  }
}

TEST_F(Live, VisionModeSetsBit3Of004ThenUpdates) {
  Start();
  struct Case {
    bool on;
    std::uint32_t before;
    std::uint32_t after;
  };
  const Case cases[] = {{true, 0xF0F7, 0xF0FF}, {false, 0xFFFF, 0xFFF7}, {true, 0x0008, 0x0008}};
  for (const auto& c : cases) {
    Sim().SetRegister(0x004, c.before);
    Sim().SetRegister(0x107, 1);
    Sim().SetRegister(0x10B, 2);
    Sim().ClearFrames();
    ASSERT_EQ(c.on ? KX_SetVisionModeOn() : KX_SetVisionModeOff(), 0);
    EXPECT_EQ(Sent(), (std::vector<Op>{Read(0x004), Write(0x004, c.after), Read(0x107), Read(0x10B),
                                       Write(0x107, 1), Write(0x10B, 2)}))
        << c.on << " " << std::hex << c.before;
  }
  Sim().ClearFrames();
  RefuseAfter(1);
  EXPECT_EQ(KX_SetVisionModeOn(), 2);
  EXPECT_EQ(Sent().size(), 2u);
}

TEST_F(Live, VisionModeSurvivesAVendorDownload) {
  Start();
  Sim().SetRegister(0x004, 0);
  ASSERT_EQ(KX_SetVisionModeOn(), 0);
  ASSERT_EQ(KX_DownloadVendorPara(), 0);
  // The vendor record owns other fields of 0x004; bit 3 is nobody's and stays as set.
  EXPECT_TRUE(Sim().RegisterWritten(0x004));
  EXPECT_EQ(Sim().GetRegister(0x004) & 0x8u, 0x8u);
  ASSERT_EQ(KX_SetVisionModeOff(), 0);
  ASSERT_EQ(KX_DownloadVendorPara(), 0);
  EXPECT_EQ(Sim().GetRegister(0x004) & 0x8u, 0u);
}

TEST_F(Live, PositionPointTravelsRoundedInThousandths) {
  Start();
  struct Case {
    double mm;
    int32_t sent;
  };
  const Case cases[] = {{0.0015, 2},   {-0.0015, -2},  {2.0004, 2000},  {0.0, 0},      {-0.0, 0},
                        {1.9996, 2000}, {-2.5004, -2500}, {0.0004, 0}, {-0.0004, 0}, {1e12, INT32_MIN}};
  for (const auto& c : cases) {
    Sim().ClearFrames();
    ASSERT_EQ(KX_SetPositionPoint(c.mm, -c.mm), 0) << c.mm;
    const auto ops = Sent();
    ASSERT_EQ(ops.size(), 6u);
    EXPECT_EQ(ops[0], Write(0x224, static_cast<std::uint32_t>(c.sent))) << c.mm;
    const int32_t negated = c.sent == INT32_MIN ? INT32_MIN : -c.sent;
    EXPECT_EQ(ops[1], Write(0x234, static_cast<std::uint32_t>(negated))) << c.mm;
    EXPECT_EQ(ops[2], Read(0x107));
    EXPECT_EQ(ops[5].address, 0x10B);
  }
}

TEST_F(Live, PositionPointStopsAtTheFirstFailingStep) {
  Start();
  const std::pair<int, std::size_t> cases[] = {{0, 1}, {1, 2}, {2, 3}};
  for (auto [step, frames] : cases) {
    Sim().ClearFrames();
    RefuseAfter(step);
    EXPECT_NE(KX_SetPositionPoint(1, 2), 0) << step;
    EXPECT_EQ(Sent().size(), frames) << step;
  }
}

TEST_F(Live, PositionPointReadsBack) {
  Start();
  Sim().SetRegister(0x224, static_cast<std::uint32_t>(-1500));
  Sim().SetRegister(0x234, 2);
  double x = 0, y = 0;
  ASSERT_EQ(KX_GetPositionPoint(&x, &y), 0);
  EXPECT_EQ(x, -1500 * 0.001);
  EXPECT_EQ(y, 2 * 0.001);
  EXPECT_EQ(Sent(), (std::vector<Op>{Read(0x224), Read(0x234)}));
  // The read of y fails: x is already stored.
  Sim().SetRegister(0x224, 4000);
  RefuseAfter(1);
  x = y = 9;
  EXPECT_EQ(KX_GetPositionPoint(&x, &y), 1);
  EXPECT_EQ(x, 4.0);
  EXPECT_EQ(y, 9);
  RefuseAfter(0);
  x = y = 9;
  EXPECT_EQ(KX_GetPositionPoint(&x, &y), 1);
  EXPECT_EQ(x, 9);
  EXPECT_EQ(KX_GetPositionPoint(&x, nullptr), 1);
}

TEST_F(Live, EventInfoAndCustomDataTables) {
  Start();
  Sim().SetRegister(0x340, 11);
  Sim().SetRegister(0x35F, 0xFFFFFFFF);
  Sim().SetRegister(0x5C3, 33);
  uint32_t v = 0;
  ASSERT_EQ(KX_GetEventInfo(0, &v), 0);
  EXPECT_EQ(v, 11u);
  ASSERT_EQ(KX_GetEventInfo(31, &v), 0);
  EXPECT_EQ(v, 0xFFFFFFFFu);
  ASSERT_EQ(KX_GetCustomData(0, &v), 0);
  EXPECT_EQ(v, 33u);
  ASSERT_EQ(KX_SetCustomData(24, 0x12345678), 0);
  EXPECT_EQ(Sim().GetRegister(0x5DB), 0x12345678u);
  ASSERT_EQ(KX_GetCustomData(24, &v), 0);
  EXPECT_EQ(v, 0x12345678u);
  EXPECT_EQ(Sent(), (std::vector<Op>{Read(0x340), Read(0x35F), Read(0x5C3), Write(0x5DB, 0x12345678), Read(0x5DB)}));
  // Beyond the tables: 1 and nothing sent.
  Sim().ClearFrames();
  v = 5;
  EXPECT_EQ(KX_GetEventInfo(32, &v), 1);
  EXPECT_EQ(KX_GetEventInfo(0xFFFF, &v), 1);
  EXPECT_EQ(KX_SetCustomData(25, 1), 1);
  EXPECT_EQ(KX_GetCustomData(25, &v), 1);
  EXPECT_EQ(v, 5u);
  EXPECT_TRUE(Sent().empty());
  // Failed exchanges: the read's or the write's status, the value untouched.
  RefuseAfter(0);
  EXPECT_EQ(KX_GetEventInfo(3, &v), 1);
  EXPECT_EQ(KX_GetCustomData(3, &v), 1);
  EXPECT_EQ(v, 5u);
  EXPECT_EQ(KX_SetCustomData(3, 1), 2);
}

}  // namespace
}  // namespace kx::records::test
