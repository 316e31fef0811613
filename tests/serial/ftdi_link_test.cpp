// The USB path of KX_Open: no COM port and no adapter found, so the first FTDI device is
// opened through the driver, here a fake that records every call and plays the driver's
// habit of handing over bytes in pieces. Its reads move a manual clock.
#include <gtest/gtest.h>

#include "fake_ftdi_device.h"
#include "kxlib.h"
#include "link/link.h"
#include "link/register_access.h"
#include "link/serial_opener.h"
#include "support/sim_session.h"
#include "wire/packing.h"
#include "wire/scramble.h"
#include "session/session.h"

namespace kx::test {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Calls = std::vector<std::string>;

class FtdiLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    state_->sim = &sim_;
    state_->clock = &clock_;
    link::SerialSystem system;
    system.finderRoots = {empty_.File("sys"), empty_.File("dev")};
    system.loadFtdiDriver = [s = state_] { return std::make_unique<sim::FakeFtdiDriver>(s); };
    system.clock = &clock_;
    system.sleep = [this](std::int64_t ms) {
      state_->calls.push_back("sleep " + std::to_string(ms));
      clock_.Advance(ms);
    };
    kx::session::DefaultState().Link().SetSerialOpener(std::make_unique<link::PlatformSerialOpener>(std::move(system)));
  }
  void TearDown() override { KX_Close(); }

  void Open() {
    ASSERT_EQ(KX_Open(0, 0, nullptr), 0u);
    state_->calls.clear();
  }
  // Reads register 0x40 and reports the status and the manual time it took.
  std::pair<std::uint32_t, std::int64_t> TimedRead(std::uint8_t (&raw)[5]) {
    const std::int64_t start = clock_.NowMs();
    const std::uint32_t status = KX_ReadParam(0x40, raw);
    return {status, clock_.NowMs() - start};
  }

  sim::Simulator sim_;
  platform::ManualClock clock_;
  std::shared_ptr<sim::FakeFtdiState> state_ = std::make_shared<sim::FakeFtdiState>();
  TempDir empty_;
};

TEST_F(FtdiLinkTest, OpenConfiguresTheDeviceInOrder) {
  ASSERT_EQ(KX_Open(0, 0, nullptr), 0u);
  EXPECT_EQ(kx::session::DefaultState().Link().Context().comPath, "");
  const Calls expected = {"open 0 0403 6001", "reset",      "sleep 100", "line 8 0 0",
                          "transfer 1024 1204", "timeouts 100 1000", "baud 19200", "purge 3",
                          "dtr",              "rts",        "sleep 100", "latency 100",
                          "sleep 100"};  // the pause after every serial open
  ASSERT_GE(state_->calls.size(), expected.size());
  EXPECT_EQ(Calls(state_->calls.begin(), state_->calls.begin() + static_cast<std::ptrdiff_t>(expected.size())),
            expected);
  // Then the board id read: one write, without sum.
  ASSERT_EQ(state_->written.size(), 1u);
  Bytes clear = state_->written[0];
  wire::LinkUnscramble(clear);
  EXPECT_EQ(clear, (Bytes{0xDA, 0x00, 0x05, 0x7E}));
}

TEST_F(FtdiLinkTest, FailedResetClosesTheDevice) {
  state_->resetResult = -1;
  EXPECT_EQ(KX_Open(0, 0, nullptr), 1u);
  EXPECT_EQ(state_->calls, (Calls{"open 0 0403 6001", "reset", "close"}));
  EXPECT_FALSE(kx::session::DefaultState().Link().IsOpen());
}

TEST_F(FtdiLinkTest, SettingsTheDeviceRefusesDoNotStopTheOpen) {
  state_->settingResult = -1;
  ASSERT_EQ(KX_Open(0, 0, nullptr), 0u);
  std::uint8_t raw[5] = {};
  EXPECT_EQ(KX_ReadParam(0x40, raw), 0u);
}

TEST_F(FtdiLinkTest, CloseClosesTheDeviceOnce) {
  Open();
  EXPECT_EQ(KX_Close(), 0u);
  EXPECT_EQ(KX_Close(), 0u);
  EXPECT_EQ(state_->calls, Calls{"close"});
}

TEST_F(FtdiLinkTest, EachFrameIsOneWrite) {
  Open();
  const std::uint8_t raw[5] = {0, 0, 0, 0x01, 0x7F};
  ASSERT_EQ(KX_WriteParam(0x41, raw), 0u);
  ASSERT_EQ(state_->written.size(), 2u);
  Bytes clear = state_->written[1];
  wire::LinkUnscramble(clear);
  EXPECT_EQ(clear.size(), 14u);
  EXPECT_EQ(sim_.GetRegister(0x41), 0xFFu);
}

TEST_F(FtdiLinkTest, ReplyInPiecesIsReadWholeWithinTheWindow) {
  Open();
  sim_.SetRegister(0x40, 123456);
  struct Case {
    const char* name;
    std::deque<std::size_t> pieces;
  };
  const Case cases[] = {
      {"whole", {}},
      {"partial and empty reads", {0, 3, 0, 0, 2, 0, 1, 3}},
      {"one byte at a time", {1, 1, 1, 1, 1, 1, 1, 1, 1}},
      {"rest just inside the window", {4, 0, 0, 0, 0, 0, 0, 0, 0, 5}},  // 90 ms of empty reads
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    state_->readPieces = c.pieces;
    std::uint8_t raw[5] = {};
    const auto [status, took] = TimedRead(raw);
    ASSERT_EQ(status, 0u);
    EXPECT_EQ(wire::UnpackValue(raw), 123456u);
    EXPECT_LT(took, 100);
  }
}

TEST_F(FtdiLinkTest, ReplyNotWholeWithinOneHundredMillisecondsFails) {
  Open();
  sim_.SetRegister(0x40, 5);
  struct Case {
    const char* name;
    sim::Faults faults;
    std::deque<std::size_t> pieces;
  };
  sim::Faults truncated;
  truncated.truncateReply = 1;
  sim::Faults silent;
  silent.silent = true;
  std::deque<std::size_t> lateRest{4};
  for (int i = 0; i < 15; ++i) lateRest.push_back(0);  // 150 ms with nothing, then the rest
  const Case cases[] = {
      {"short reply", truncated, {}},
      {"no reply", silent, {}},
      {"rest after the window", {}, lateRest},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sim_.SetFaults(c.faults);
    state_->readPieces = c.pieces;
    std::uint8_t raw[5] = {};
    const auto [status, took] = TimedRead(raw);
    EXPECT_EQ(status, 1u);
    // One read window, not the network's one second.
    EXPECT_GE(took, 100);
    EXPECT_LE(took, 100 + state_->emptyReadMs);
  }
  // What was left of the failed replies never answers the next command.
  sim_.SetFaults({});
  state_->readPieces.clear();
  sim_.SetRegister(0x40, 6);
  std::uint8_t raw[5] = {};
  ASSERT_EQ(KX_ReadParam(0x40, raw), 0u);
  EXPECT_EQ(wire::UnpackValue(raw), 6u);
}

TEST_F(FtdiLinkTest, TextReplyIsOneReadOfTheWholeBuffer) {
  Open();
  // The mainboard version comes back as text of no fixed length: the read takes what
  // came within the window.
  std::string text;
  ASSERT_EQ(link::RegisterAccess(kx::session::DefaultState().Link()).ReadRegisterText(wire::kRegMainboardVersion, text), 0u);
  EXPECT_NE(text.find("KX-SIM"), std::string::npos);
}

// The adapter hands over a long reply at the line's pace (19200 baud: about 19 bytes
// every 10 ms): a 1472-byte piece takes about 780 ms, and the read waits for it.
TEST_F(FtdiLinkTest, ALongReplyAtTheLinesPaceArrivesWhole) {
  Open();
  Bytes piece(1472);
  for (std::size_t i = 0; i < piece.size(); ++i) piece[i] = static_cast<std::uint8_t>(i * 7);
  state_->pending = piece;
  for (std::size_t left = piece.size(); left > 0; left -= std::min<std::size_t>(left, 19)) {
    state_->readPieces.push_back(0);  // the driver waits 10 ms for the next packet
    state_->readPieces.push_back(std::min<std::size_t>(left, 19));
  }
  Bytes got(piece.size());
  const std::int64_t start = clock_.NowMs();
  ASSERT_EQ(kx::session::DefaultState().Link().ReceiveExact(got), 0u);
  EXPECT_EQ(got, piece);
  EXPECT_EQ(clock_.NowMs() - start, 780);  // done as soon as the last byte came
}

}  // namespace
}  // namespace kx::test
