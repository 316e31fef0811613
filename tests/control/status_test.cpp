// Status bits, axis positions, run information, warning word, clock and mainboard
// version against the simulator, over UDP and over the stream link.
#include <gtest/gtest.h>

#include <cstring>

#include "handlers/control_family.h"
#include "kxlib.h"
#include "support/sim_session.h"
#include "transport_param.h"
#include "wire/control_commands.h"
#include "wire/packing.h"

namespace kx::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The parameter picks the link: false starts the simulator over UDP, true over the stream link.
// Each TEST_P body therefore runs twice and has to hold on both.
class StatusTest : public SimSession, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    sim::SimOptions options;
    options.version = "KX-MB 3.2.1";
    ASSERT_EQ(StartSim(options, GetParam()), 0u);
    // Tests compare the last frame or expect an empty list, so anything recorded while the session
    // started has to go first.
    Sim().ClearFrames();
  }
  // Calls back() on the frame list, so it is valid only after a request was sent; on an empty list
  // the behaviour is undefined.
  Bytes LastFrame() { return Sim().Frames().back().clear; }
  // Fills one wide register with two 32-bit values of five packed bytes each: `first` takes bytes
  // 0 to 4 and `second` bytes 5 to 9.
  void SetWide(std::uint16_t address, std::uint32_t first, std::uint32_t second) {
    std::array<std::uint8_t, 10> ten{};
    const auto a = wire::PackValueU(first);
    const auto b = wire::PackValueU(second);
    std::copy(a.begin(), a.end(), ten.begin());
    std::copy(b.begin(), b.end(), ten.begin() + 5);
    Sim().SetWideRegister(address, ten);
  }
};

TEST_P(StatusTest, MachineStatusAndMovingFlag) {
  Sim().SetRegister(0x200, 0x8601);  // bits 0, 9, 10, 15
  MachineStatus status{};
  ASSERT_EQ(KX_GetMachineStauts(&status), 0u);
  // The register address travels as two 7-bit groups, high group first: 0x200 >> 7 is 4 and 0x200
  // & 0x7F is 0.
  EXPECT_EQ(LastFrame(), (Bytes{0xDA, 0x00, 0x04, 0x00}));
  EXPECT_EQ(status.moving, 1u);
  EXPECT_EQ(status.bit1, 0u);
  EXPECT_EQ(status.bit2, 0u);
  EXPECT_EQ(status.bit9, 1u);
  EXPECT_EQ(status.bit10, 1u);
  EXPECT_EQ(status.bit15, 1u);

  // Starting from 7 shows that the call really writes the value, and that it yields exactly 0 or 1
  // instead of the raw status word.
  uint32_t moving = 7;
  ASSERT_EQ(KX_IsMove(&moving), 0u);
  EXPECT_EQ(moving, 1u);
  // Every bit of the low half except bit 0 is set, so a moving flag taken from any of those other
  // bits would fail here.
  Sim().SetRegister(0x200, 0xFFFE);
  ASSERT_EQ(KX_IsMove(&moving), 0u);
  EXPECT_EQ(moving, 0u);
}

TEST_P(StatusTest, AxisPositionsReadTheirRegisters) {
  // Axes 1 to 4 sit 0x10 apart, while axes 5 to 8 follow one another from 0x25A, so no single
  // stride gives all eight.
  const std::uint16_t registers[] = {0x221, 0x231, 0x241, 0x251, 0x25A, 0x25B, 0x25C, 0x25D};
  // Register values are signed thousandths of the reported position: -1500 must come back as -1.5.
  // The lowest value is written as a subtraction because 2147483648 does not fit an int literal.
  const std::int32_t values[] = {1000, -1500, 0, 2147483647, -1500, 1, -1, -2147483647 - 1};
  for (std::uint16_t axis = 1; axis <= 8; ++axis) {
    Sim().SetRegister(registers[axis - 1], static_cast<std::uint32_t>(values[axis - 1]));
    double mm = 12345.0;
    ASSERT_EQ(KX_GetAxisPos(axis, &mm), 0u) << axis;
    const auto a = wire::Pack14(registers[axis - 1]);
    EXPECT_EQ(LastFrame(), (Bytes{0xDA, 0x00, a[0], a[1]})) << axis;
    EXPECT_DOUBLE_EQ(mm, values[axis - 1] * 0.001) << axis;
  }
  // The calls below have to be refused before anything is sent: axis numbers outside 1 to 8 and a
  // missing output. Clearing first lets the empty list prove it.
  Sim().ClearFrames();
  double untouched = 5.0;
  EXPECT_EQ(KX_GetAxisPos(0, &untouched), 1u);
  EXPECT_EQ(KX_GetAxisPos(9, &untouched), 1u);
  EXPECT_EQ(KX_GetAxisPos(1, nullptr), 1u);
  EXPECT_EQ(untouched, 5.0);
  EXPECT_TRUE(Sim().Frames().empty());
}

TEST_P(StatusTest, RunInformation) {
  sim::RunInfoState state;
  state.positions = {12500, -300, 2147483647};
  // Six bits are set but only five flags are expected to be 1, which checks the precedence between
  // two of the bits as well as the plain mapping.
  state.status = (1u << 0) | (1u << 2) | (1u << 16) | (1u << 24) | (1u << 18) | (1u << 20);
  Sim().Family<sim::ControlFamily>().SetRunInfo(state);
  RunInfo info{};
  ASSERT_EQ(KX_ReadRunInfo(&info), 0u);
  EXPECT_EQ(LastFrame(), (Bytes{0xDA, 0x05, 0x00, 0x00}));
  EXPECT_DOUBLE_EQ(info.position[0], 12.5);
  EXPECT_DOUBLE_EQ(info.position[1], -0.3);
  EXPECT_DOUBLE_EQ(info.position[2], 2147483.647);
  const std::uint8_t expected[8] = {1, 0, 1, 0, 1, 1, 0, 1};  // bit 18 hidden by bit 20
  EXPECT_EQ(0, std::memcmp(info.flag, expected, 8));
}

TEST_P(StatusTest, WarningWordIsTheFirstWideValue) {
  // The top bit is set to catch a value cut short or treated as signed, and the second value
  // differs so that reading the wrong half shows.
  SetWide(0x00C, 0x80000005, 0x12345678);
  uint32_t warning = 0;
  ASSERT_EQ(KX_GetCardWarning(&warning), 0u);
  EXPECT_EQ(LastFrame(), (Bytes{0xDA, 0x06, 0x00, 0x0C}));
  EXPECT_EQ(warning, 0x80000005u);
}

TEST_P(StatusTest, ClockWriteAndReadBack) {
  struct Case {
    std::uint16_t in[5];
    std::uint32_t first, second;
    std::uint16_t out[5];
  };
  // Both words hold decimal digits as hex: 0x24022908 is year 24, month 02, day 29, hour 08, and
  // 0x05 is the minute. The second row shows clamping (13 to 12, 0 to 1, 25 to 23, 60 to 59). The
  // third limits the year to 2099 but keeps 31 June, since the day is not checked against the
  // month.
  const Case cases[] = {
      {{24, 2, 29, 8, 5}, 0x24022908, 0x05, {2024, 2, 29, 8, 5}},
      {{2024, 13, 0, 25, 60}, 0x24120123, 0x59, {2024, 12, 1, 23, 59}},
      {{3000, 6, 31, 0, 0}, 0x99063100, 0x00, {2099, 6, 31, 0, 0}},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(KX_SetSystemTime(c.in[0], c.in[1], c.in[2], c.in[3], c.in[4]), 0u);
    const auto frame = LastFrame();
    // Four bytes of command and address, then two packed values of five bytes each, starting at
    // offsets 4 and 9.
    ASSERT_EQ(frame.size(), 14u);
    EXPECT_EQ((Bytes(frame.begin(), frame.begin() + 4)), (Bytes{0xDA, 0x10, 0x00, 0x00}));
    EXPECT_EQ(wire::UnpackValue(&frame[4]), c.first) << c.in[0];
    EXPECT_EQ(wire::UnpackValue(&frame[9]), c.second) << c.in[0];
    std::uint16_t f[5] = {};
    ASSERT_EQ(KX_GetSystemTime(&f[0], &f[1], &f[2], &f[3], &f[4]), 0u);
    EXPECT_EQ(LastFrame(), (Bytes{0xDA, 0x06, 0x00, 0x00}));
    for (int i = 0; i < 5; ++i) EXPECT_EQ(f[i], c.out[i]) << c.in[0] << " field " << i;
  }
}

TEST_P(StatusTest, ClockReadDecodesTheControllersWords) {
  SetWide(0x000, 0x24022908, 0xFFFFFF17);  // only the minute byte of the second word counts
  std::uint16_t y = 0, mo = 0, d = 0, h = 0, mi = 0;
  ASSERT_EQ(KX_GetSystemTime(&y, &mo, &d, &h, &mi), 0u);
  EXPECT_EQ(y, 2024);
  EXPECT_EQ(mo, 2);
  EXPECT_EQ(d, 29);
  EXPECT_EQ(h, 8);
  EXPECT_EQ(mi, 17);
  Sim().ClearFrames();
  // One missing output among the five refuses the whole call before a request goes out.
  EXPECT_EQ(KX_GetSystemTime(&y, &mo, nullptr, &h, &mi), 1u);
  EXPECT_TRUE(Sim().Frames().empty());
}

TEST_P(StatusTest, MainboardVersionText) {
  char text[KX_MAINBOARD_VERSION_SIZE];
  std::memset(text, 'x', sizeof text);
  ASSERT_EQ(KX_GetManiboardVer(text), 0u);
  // Address 0x2FF in 7-bit groups: 5 * 128 + 127 = 767.
  EXPECT_EQ(LastFrame(), (Bytes{0xDA, 0x00, 0x05, 0x7F}));
  EXPECT_STREQ(text, "KX-MB 3.2.1");
  EXPECT_EQ(text[12], 'x');  // nothing written past the terminating zero
  Sim().ClearFrames();
  EXPECT_EQ(KX_GetManiboardVer(nullptr), 1u);
  EXPECT_TRUE(Sim().Frames().empty());
}

TEST_P(StatusTest, MissingRecordsSendNothing) {
  EXPECT_EQ(KX_GetMachineStauts(nullptr), 1u);
  EXPECT_EQ(KX_IsMove(nullptr), 1u);
  EXPECT_EQ(KX_ReadRunInfo(nullptr), 1u);
  EXPECT_EQ(KX_GetCardWarning(nullptr), 1u);
  EXPECT_TRUE(Sim().Frames().empty());
}

INSTANTIATE_TEST_SUITE_P(Transports, StatusTest, ::testing::Values(false, true), TransportName);

// The longest text a reply can carry fills the host's buffer exactly.
TEST_F(SimSession, MainboardVersionOfTheLongestReply) {
  sim::SimOptions options;
  options.version = std::string(95, 'V');  // header, 95 bytes and the zero: 100 bytes
  ASSERT_EQ(StartSim(options), 0u);
  // The eight extra bytes are a guard zone: the terminating zero must land on the last byte of the
  // nominal size, and the loop at the end finds any write beyond it.
  char text[KX_MAINBOARD_VERSION_SIZE + 8];
  std::memset(text, 'x', sizeof text);
  ASSERT_EQ(KX_GetManiboardVer(text), 0u);
  EXPECT_EQ(std::strlen(text), KX_MAINBOARD_VERSION_SIZE - 1u);
  for (std::size_t i = KX_MAINBOARD_VERSION_SIZE; i < sizeof text; ++i) EXPECT_EQ(text[i], 'x') << i;
}

}  // namespace
}  // namespace kx::test
