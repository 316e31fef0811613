// The COM port on a pseudo-terminal, which starts in the terminal's cooked mode: only a
// port that really set raw mode passes every byte through unchanged.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/clock.h"
#include "platform/pseudo_terminal.h"
#include "platform/serial_port.h"
#include "support/sim_session.h"

namespace kx::platform {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes AllByteValues() {
  Bytes all(256);
  for (unsigned i = 0; i < 256; ++i) all[i] = static_cast<std::uint8_t>(i);
  return all;
}

// Reads from the master until `count` bytes came or a read waited 500 ms in vain.
Bytes ReadMaster(PseudoTerminal& pty, std::size_t count) {
  Bytes got;
  std::uint8_t buffer[512];
  while (got.size() < count) {
    const long n = pty.Read(buffer, 500);
    if (n <= 0) break;
    got.insert(got.end(), buffer, buffer + n);
  }
  return got;
}

class SerialPortTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pty_ = OpenPseudoTerminal();
    ASSERT_TRUE(pty_);
    port_ = OpenComPort(pty_->SlavePath());
    ASSERT_TRUE(port_);
  }
  long ReadPort(Bytes& into, std::int64_t ms) {
    const Deadline deadline(SystemClock(), ms);
    return port_->Read(into, deadline);
  }

  std::unique_ptr<PseudoTerminal> pty_;
  std::unique_ptr<SerialPort> port_;
};

TEST_F(SerialPortTest, EveryByteValuePassesUnchangedBothWays) {
  const Bytes all = AllByteValues();
  // Controller to host: no line editing, no CR/NL mapping, no flow-control or signal
  // characters taken out, no stripping of the high bit.
  ASSERT_EQ(pty_->Write(all), 256);
  Bytes got(256);
  ASSERT_EQ(ReadPort(got, 2000), 256);
  EXPECT_EQ(got, all);
  // Host to controller: no output processing, and nothing echoed of what came in.
  ASSERT_EQ(port_->Write(all), 256);
  EXPECT_EQ(ReadMaster(*pty_, 257), all);
}

TEST_F(SerialPortTest, ReadReturnsWhatCameWhenTheDeadlinePasses) {
  const Bytes three{0xDA, 0x01, 0x02};
  ASSERT_EQ(pty_->Write(three), 3);
  Bytes got(9);
  ASSERT_EQ(ReadPort(got, 100), 3);
  EXPECT_EQ(Bytes(got.begin(), got.begin() + 3), three);
  EXPECT_EQ(ReadPort(got, 20), 0);  // silence is no failure of the port
}

TEST_F(SerialPortTest, DiscardDropsWhatHasArrived) {
  ASSERT_EQ(pty_->Write(Bytes{1, 2, 3, 4, 5}), 5);
  Bytes one(1);
  ASSERT_EQ(ReadPort(one, 1000), 1);  // the rest of that write has arrived with it
  port_->DiscardInput();
  ASSERT_EQ(pty_->Write(Bytes{8, 9}), 2);
  Bytes got(6);
  ASSERT_EQ(ReadPort(got, 100), 2);
  EXPECT_EQ(got[0], 8);
  EXPECT_EQ(got[1], 9);
}

TEST_F(SerialPortTest, APortOpenOnceCannotBeOpenedAgainUntilClosed) {
  EXPECT_EQ(OpenComPort(pty_->SlavePath()), nullptr);
  port_.reset();
  EXPECT_NE(OpenComPort(pty_->SlavePath()), nullptr);
}

TEST(SerialPortOpen, PathsThatAreNoSerialPortFail) {
  test::TempDir dir;
  std::ofstream(dir.File("plain")) << "not a port";
  EXPECT_EQ(OpenComPort(dir.File("absent")), nullptr);
  EXPECT_EQ(OpenComPort(dir.File("plain")), nullptr);
  EXPECT_EQ(OpenComPort(dir.Path()), nullptr);
}

TEST(SerialPortOpen, ComPortNumbersFollowTheSystemsSerialPorts) {
  EXPECT_EQ(ComPortPath(1), "/dev/ttyS0");
  EXPECT_EQ(ComPortPath(3), "/dev/ttyS2");
  EXPECT_EQ(ComPortPath(256), "/dev/ttyS255");
}

}  // namespace
}  // namespace kx::platform
