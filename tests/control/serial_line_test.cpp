// Status, board I/O and manual commands over a serial line: a real pseudo-terminal with
// the simulator on its other end, where replies are single reads without acknowledgement.
#include <gtest/gtest.h>

#include "handlers/control_family.h"
#include "serial/serial_fixture.h"
#include "wire/packing.h"

namespace kx::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST_F(SerialLinkTest, ReadsAndCommandsOverTheLine) {
  OpenLine();
  auto& board = sim_.Family<sim::ControlFamily>();
  board.SetBoardInput(0x11);
  board.SetExOutput(0x80000022);
  board.SetRunInfo({{1000, -2000, 3000}, 1u << 24});
  sim_.SetRegister(0x200, 0x1);
  sim_.SetRegister(0x25D, static_cast<std::uint32_t>(-1500));

  uint32_t word = 0;
  ASSERT_EQ(KX_Board_GetInput(&word), 0u);
  EXPECT_EQ(word, 0x11u);
  ASSERT_EQ(KX_Ex_GetOutput(&word), 0u);
  EXPECT_EQ(word, 0x80000022u);
  ASSERT_EQ(KX_Ex_wGetOutput(&word), 0u);
  EXPECT_EQ(word, 0x80000022u);
  ASSERT_EQ(KX_IsMove(&word), 0u);
  EXPECT_EQ(word, 1u);
  double mm = 0;
  ASSERT_EQ(KX_GetAxisPos(8, &mm), 0u);
  EXPECT_DOUBLE_EQ(mm, -1.5);
  RunInfo info{};
  ASSERT_EQ(KX_ReadRunInfo(&info), 0u);
  EXPECT_DOUBLE_EQ(info.position[1], -2.0);
  EXPECT_EQ(info.flag[5], 1u);

  sim_.ClearFrames();
  ASSERT_EQ(KX_KeyUp(12), 0u);
  ASSERT_EQ(KX_Board_Output(2, 1), 0u);
  ASSERT_TRUE(sim_.WaitForFrames(2, 1000));
  const auto frames = sim_.Frames();
  EXPECT_EQ(frames[0].clear, (Bytes{0xD8, 0x4B}));
  EXPECT_EQ(frames[1].clear, (Bytes{0xDA, 0x04, 0x02, 0x01}));
}

// A reply for the other word, over the line.
TEST_F(SerialLinkTest, BoardReplyForTheOtherWord) {
  OpenLine();
  const auto v = wire::PackValueU(5);
  sim_.Family<sim::ControlFamily>().ReplaceNextReply({0xDA, 0x03, 0x00, 0x00, v[0], v[1], v[2], v[3], v[4]});
  uint32_t word = 0x5A5A5A5A;
  EXPECT_EQ(KX_Board_GetOutput(&word), 1u);
  EXPECT_EQ(word, 0x5A5A5A5Au);
}

}  // namespace
}  // namespace kx::test
