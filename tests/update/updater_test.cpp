// The Updater on a link whose transport is a script: what goes out, and which pauses,
// without sockets or real waiting.
#include <gtest/gtest.h>

#include "support/scripted_transport.h"
#include "support/sim_session.h"
#include "update/font_file.h"
#include "update/transfer_image.h"
#include "update/updater.h"
#include "update_fixtures.h"
#include "wire/scramble.h"

namespace kx::test {
namespace {

// Lets an Updater send files from a temporary folder and compares the frames kept by the scripted
// transport with an image built directly and passed through the link scrambler. The fixture joins
// clock, link, pauser and updater, and keeps a plain pointer to the transport so that tests can
// limit its writes and read what was sent. Pauses are recorded in milliseconds instead of being
// waited out.
class CountingPauser final : public update::Pauser {
 public:
  void PauseMs(std::int64_t ms) override { pauses.push_back(ms); }
  std::vector<std::int64_t> pauses;
};

class UpdaterTest : public ::testing::Test {
 protected:
  UpdaterTest() : link_(clock_), updater_(link_, pauser_) {
    auto transport = std::make_unique<ScriptedTransport>(link::TransportKind::kSerial, clock_);
    // The pointer must be taken before the move below, which leaves the local unique_ptr empty.
    // From then on the link owns the transport.
    transport_ = transport.get();
    link_.AttachTransport(std::move(transport));
  }

  Bytes Joined() const {
    Bytes all;
    for (const auto& frame : transport_->sent) all.insert(all.end(), frame.begin(), frame.end());
    return all;
  }

  static Bytes LinkScrambled(Bytes clear) {
    wire::LinkScramble(clear);
    return clear;
  }

  // Members are constructed in the order they are declared, so the clock must stand before the
  // link, and the link and pauser before the updater that receives them.
  platform::ManualClock clock_;
  link::Link link_;
  CountingPauser pauser_;
  update::Updater updater_;
  ScriptedTransport* transport_ = nullptr;
  TempDir dir_;
};

TEST_F(UpdaterTest, FirmwareGoesOutScrambledInPiecesWithItsPauses) {
  const Bytes body = Pattern(2500);
  const wire::UpdateHeader h = HeaderFor(body, 8);
  WriteUpdateFile(dir_.File("fw.upd"), h, body);
  ASSERT_EQ(updater_.Upgrade(dir_.File("fw.upd")), 0);

  const auto image = update::BuildTransferImage(ClearUpdateFile(h, body));
  ASSERT_TRUE(image);
  // The image is scrambled here in one go, so equality also shows that cutting it into pieces does
  // not change the scrambled bytes.
  EXPECT_EQ(Joined(), LinkScrambled(*image));
  ASSERT_EQ(transport_->sent.size(), 3u);
  // The image is 2500 + 2 bytes; after 2048 bytes in the first two pieces, 454 remain for the
  // third.
  EXPECT_EQ(transport_->sent.back().size(), 2502u - 2048u);
  // One pause of 10 ms for each of the three pieces, then a closing one of 1000 ms.
  EXPECT_EQ(pauser_.pauses, (std::vector<std::int64_t>{10, 10, 10, 1000}));
}

TEST_F(UpdaterTest, FontGoesOutScrambledWithoutPauses) {
  WriteBytes(dir_.File("f.fnt"), FileScrambled(ClearFontFile(4, FontRecords(4))));
  ASSERT_EQ(updater_.UpgradeFont(dir_.File("f.fnt")), 0);
  const auto image = update::BuildFontImage(*update::LoadFontRecords(dir_.File("f.fnt")));
  EXPECT_EQ(Joined(), LinkScrambled(*image));
  EXPECT_EQ(transport_->sent.size(), 221u);
  EXPECT_TRUE(pauser_.pauses.empty());
}

TEST_F(UpdaterTest, ShortWriteStopsTheTransferWithOne) {
  const Bytes body = Pattern(5000);
  WriteUpdateFile(dir_.File("fw.upd"), HeaderFor(body, 8), body);
  transport_->sendLimit = 100;  // every serial write falls short
  EXPECT_EQ(updater_.Upgrade(dir_.File("fw.upd")), 1);
  // One frame and no pause: the first short write ends the transfer without a retry.
  EXPECT_EQ(transport_->sent.size(), 1u);
  EXPECT_TRUE(pauser_.pauses.empty());
}

TEST_F(UpdaterTest, ProgressSinkHearsOfEveryPiece) {
  const Bytes body = Pattern(5000);
  WriteUpdateFile(dir_.File("fw.upd"), HeaderFor(body, 8), body);
  std::vector<std::pair<std::uint32_t, std::uint32_t>> calls;
  updater_.SetProgress([&](std::uint32_t sent, std::uint32_t total) { calls.emplace_back(sent, total); });
  ASSERT_EQ(updater_.Upgrade(dir_.File("fw.upd")), 0);
  // Progress counts pieces, not bytes, and starts at 1. The image of 5002 bytes goes out in five
  // pieces.
  EXPECT_EQ(calls, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{1, 5}, {2, 5}, {3, 5}, {4, 5}, {5, 5}}));
}

}  // namespace
}  // namespace kx::test
