// Service counters, single-register settings and axis work lengths through the C
// interface against the simulator.
#include <gtest/gtest.h>

#include "kxlib.h"
#include "register_log.h"

namespace kx::records::test {
namespace {

using Counters = Session;

using Getter = uint16_t(KX_CALL*)(uint32_t*);
using Setter = uint16_t(KX_CALL*)(uint32_t);

struct CounterCase {
  const char* name;
  std::uint16_t reg;
  Getter get;
  Setter set;  // nullptr: the controller only reports it
};

const CounterCase kCounterCases[] = {
    {"TotalOpenTime", 0x201, KX_GetTotalOpenTime, KX_SetTotalOpenTime},
    {"TotalWorkTime", 0x202, KX_GetTotalWorkTime, KX_SetTotalWorkTime},
    {"TotalWorkNum", 0x203, KX_GetTotalWorkNum, KX_SetTotalWorkNum},
    {"PreWorkTime", 0x208, KX_GetPreWorkTime, KX_SetPreWorkTime},
    {"TotalLaserWorkTime", 0x211, KX_GetTotalLaserWorkTime, KX_SetTotalLaserWorkTime},
    {"WorkTime_BothLaser", 0x214, KX_GetWorkTime_BothLaser, nullptr},
    {"WorkTime_Laser1", 0x215, KX_GetWorkTime_Laser1, nullptr},
    {"WorkTime_Laser2", 0x216, KX_GetWorkTime_Laser2, nullptr},
    {"TotalLaserWorkTime2", 0x217, KX_GetTotalLaserWorkTime2, KX_SetTotalLaserWorkTime2},
    {"ErrCounter", 0x31C, KX_GetErrCounter, KX_SetErrCounter},
    {"TotalPDCNum", 0x31F, KX_GetTotalPDCNum, nullptr},
    {"VendorID", 0x596, KX_GetVendorID, KX_SetVendorID},
    {"Board_OutputConfig", 0x380, KX_Board_GetOutputConfig, KX_Board_SetOutputConfig},
    {"QueryProcessInterval", 0x0C0, KX_QueryProcessInterval, nullptr},
};

TEST_F(Counters, EachCounterIsItsRegisterPassedThrough) {
  Start();
  std::uint32_t raw = 0x80000001;
  for (const auto& c : kCounterCases) {
    Sim().SetRegister(c.reg, raw);
    Sim().ClearFrames();
    uint32_t value = 0;
    ASSERT_EQ(c.get(&value), 0) << c.name;
    EXPECT_EQ(value, raw) << c.name;
    EXPECT_EQ(Sent(), std::vector<Op>{Read(c.reg)}) << c.name;
    if (c.set != nullptr) {
      Sim().ClearFrames();
      ASSERT_EQ(c.set(0xFFFFFFFEu - raw), 0) << c.name;
      EXPECT_EQ(Sent(), std::vector<Op>{Write(c.reg, 0xFFFFFFFEu - raw)}) << c.name;
    }
    raw += 0x01010101;  // a different value for each counter
  }
}

TEST_F(Counters, FailedReadsLeaveTheValueOnlyWhereNotZeroedFirst) {
  Start();
  RefuseAfter(0);
  for (const auto& c : kCounterCases) {
    uint32_t value = 42;
    EXPECT_EQ(c.get(&value), 1) << c.name;
    // Only the PDC count is set to 0 before its read.
    EXPECT_EQ(value, c.reg == 0x31F ? 0u : 42u) << c.name;
    EXPECT_EQ(c.get(nullptr), 1) << c.name;
    if (c.set != nullptr) {
      EXPECT_EQ(c.set(1), 2) << c.name;  // the refused write's status
    }
  }
}

TEST_F(Counters, ScaledRegistersInThousandths) {
  Start();
  ASSERT_EQ(KX_SetFeedRepay(1.2345), 0);
  ASSERT_EQ(KX_SetFeedRepay(-0.0019), 0);
  EXPECT_EQ(Sent(), (std::vector<Op>{Write(0x12E, 1234), Write(0x12E, static_cast<std::uint32_t>(-1))}));
  Sim().SetRegister(0x12E, static_cast<std::uint32_t>(-2500));
  Sim().SetRegister(0x33B, 123456);
  double v = 0;
  ASSERT_EQ(KX_GetFeedRepay(&v), 0);
  EXPECT_EQ(v, -2.5);
  ASSERT_EQ(KX_ReadProcessFeedLength(&v), 0);
  EXPECT_EQ(v, 123456 * 0.001);
  RefuseAfter(0);
  v = 7;
  EXPECT_EQ(KX_GetFeedRepay(&v), 1);
  EXPECT_EQ(KX_ReadProcessFeedLength(&v), 1);
  EXPECT_EQ(v, 7);
  EXPECT_EQ(KX_SetFeedRepay(1), 2);
}

TEST_F(Counters, WorkLengthOfAxes1To4) {
  Start();
  const std::uint16_t regs[] = {0x223, 0x233, 0x243, 0x253};
  for (std::uint16_t axis = 1; axis <= 4; ++axis) {
    const std::uint16_t reg = regs[axis - 1];
    Sim().SetRegister(reg, 1000u * axis);
    Sim().ClearFrames();
    uint32_t v = 0;
    ASSERT_EQ(KX_GetTotalWorkLength(axis, &v), 0) << axis;
    EXPECT_EQ(v, 1000u * axis);
    ASSERT_EQ(KX_SetTotalWorkLength(axis, 7u * axis), 0) << axis;
    EXPECT_EQ(Sent(), (std::vector<Op>{Read(reg), Write(reg, 7u * axis)})) << axis;
  }
  Sim().ClearFrames();
  for (std::uint16_t axis : {0, 5, 0xFFFF}) {
    uint32_t v = 3;
    EXPECT_EQ(KX_GetTotalWorkLength(axis, &v), 1) << axis;
    EXPECT_EQ(v, 3u);
    EXPECT_EQ(KX_SetTotalWorkLength(axis, 1), 1) << axis;
  }
  EXPECT_TRUE(Sent().empty());
}

TEST_F(Counters, ZeroingWritesTheFourAxesInOrder) {
  Start();
  for (std::uint16_t reg : {0x223, 0x233, 0x243, 0x253}) Sim().SetRegister(reg, 99);
  ASSERT_EQ(KX_ZeroTotalWorkLength(), 0);
  EXPECT_EQ(Sent(), (std::vector<Op>{Write(0x223, 0), Write(0x233, 0), Write(0x243, 0), Write(0x253, 0)}));
  // The first failing write ends it with 1.
  for (int step = 0; step < 4; ++step) {
    Sim().ClearFrames();
    RefuseAfter(step);
    EXPECT_EQ(KX_ZeroTotalWorkLength(), 1) << step;
    EXPECT_EQ(Sent().size(), static_cast<std::size_t>(step + 1)) << step;
  }
}

}  // namespace
}  // namespace kx::records::test
