// Whole transfers to the simulator over UDP and the stream link.
#include <gtest/gtest.h>

#include "handlers/update_family.h"
#include "kxlib.h"
#include "link/link.h"
#include "support/sim_session.h"
#include "update/font_file.h"
#include "update/piece_sender.h"
#include "update/transfer_image.h"
#include "update_fixtures.h"
#include "wire/scramble.h"
#include "session/session.h"

namespace kx::test {
namespace {

// Drops the waits for a test that calls SendInPieces itself. KX_Upgrade takes no pauser, so tests
// that go through it wait for real.
class NoPause final : public update::Pauser {
 public:
  void PauseMs(std::int64_t) override {}
};

// Runs each test twice: false opens the link over UDP, true over the stream link.
class TransferTest : public SimSession, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    ASSERT_EQ(StartSim({}, GetParam()), 0u);
    // Frame counts in the tests start here, whatever opening the link has sent.
    Sim().ClearFrames();
  }
  sim::UpdateFamily& Family() { return Sim().Family<sim::UpdateFamily>(); }

  // Writes an update file and gives the image the library should build from it.
  Bytes WriteFirmware(const std::string& path, std::uint32_t kind, const Bytes& body) {
    const wire::UpdateHeader h = HeaderFor(body, kind);
    WriteUpdateFile(path, h, body);
    // The library's own builder gives the expected image, so a test that uses it checks how the
    // image travels, not whether its layout is right.
    auto image = update::BuildTransferImage(ClearUpdateFile(h, body));
    EXPECT_TRUE(image);
    return image.value_or(Bytes{});
  }

  std::string WriteFont(std::uint32_t count) {
    const std::string path = dir_.File("font.fnt");
    WriteBytes(path, FileScrambled(ClearFontFile(count, FontRecords(count))));
    return path;
  }

  TempDir dir_;
};

// Waits for real: 257 pieces 10 ms apart and the closing second.
TEST_P(TransferTest, FirmwareArrivesEqualToTheImageBuilt) {
  const Bytes expected = WriteFirmware(dir_.File("fw.upd"), 0, Pattern(70000));
  // The 70000-byte body is carried in an image of 262150 bytes, which is 256 full pieces and one
  // of 6 bytes, hence the 257 pieces below.
  ASSERT_EQ(expected.size(), 262150u);
  ASSERT_EQ(KX_Upgrade(dir_.File("fw.upd").c_str()), 0);
  const auto images = Family().Images();
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0].transferCode, 0x20);
  EXPECT_TRUE(images[0].complete);
  EXPECT_TRUE(images[0].sumOk);
  EXPECT_EQ(images[0].pieces, 257u);
  EXPECT_TRUE(images[0].image == expected);
}

TEST_P(TransferTest, FontArrivesIn221Pieces) {
  const std::string path = WriteFont(50);
  const auto image = update::BuildFontImage(*update::LoadFontRecords(path));
  ASSERT_EQ(KX_UpgradFontFile(path.c_str()), 0);
  const auto images = Family().Images();
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0].transferCode, 0x40);
  EXPECT_TRUE(images[0].sumOk);
  EXPECT_EQ(images[0].pieces, 221u);
  EXPECT_TRUE(images[0].image == *image);
  // As many frames as pieces shows that each piece was sent once, with no repeats and no extra
  // commands around the transfer.
  EXPECT_EQ(Sim().Frames().size(), 221u);
}

INSTANTIATE_TEST_SUITE_P(Links, TransferTest, ::testing::Values(false, true),
                         [](const auto& tp) { return tp.param ? std::string("Stream") : std::string("Udp"); });

class TransferUdpTest : public SimSession {
 protected:
  void SetUp() override {
    ASSERT_EQ(StartSim(), 0u);
    Sim().ClearFrames();
  }
  sim::UpdateFamily& Family() { return Sim().Family<sim::UpdateFamily>(); }
  TempDir dir_;
};

TEST_F(TransferUdpTest, PlainFormSendsTheHeadAndTheBodyOnly) {
  const Bytes body = Pattern(3000);
  WriteUpdateFile(dir_.File("p.upd"), HeaderFor(body, 8), body);
  ASSERT_EQ(KX_Upgrade(dir_.File("p.upd").c_str()), 0);
  const auto images = Family().Images();
  ASSERT_EQ(images.size(), 1u);
  // Kind 8 gives two head bytes and the body, with no fill and no sum: 3002 bytes, sent as 1024 +
  // 1024 + 954. A body of 100 bytes in kind 0 takes 257 pieces instead.
  Bytes expected = {0xE9, 0x57};
  expected.insert(expected.end(), body.begin(), body.end());
  EXPECT_EQ(images[0].image, expected);
  EXPECT_EQ(images[0].pieces, 3u);
}

TEST_F(TransferUdpTest, RefusedPieceStopsTheTransfer) {
  const Bytes body = Pattern(6000);  // six pieces
  WriteUpdateFile(dir_.File("p.upd"), HeaderFor(body, 8), body);
  sim::Faults faults;
  faults.refuseAfterFrames = 2;
  Sim().SetFaults(faults);
  EXPECT_EQ(KX_Upgrade(dir_.File("p.upd").c_str()), 1);
  EXPECT_EQ(Sim().Frames().size(), 3u);  // two taken, the third refused, nothing after
  // The simulator keeps the broken-off transfer open with the two pieces it took. The refused
  // third counts as a frame but not as a piece.
  const auto open = Family().Open();
  ASSERT_TRUE(open);
  EXPECT_EQ(open->pieces, 2u);

  // A new call starts again from the first piece.
  Sim().SetFaults({});
  // Closes the half-taken transfer, which then stands first in Images() as incomplete. Without
  // this the next first piece would meet a transfer that is still open.
  Family().AbandonOpen();
  Sim().ClearFrames();
  EXPECT_EQ(KX_Upgrade(dir_.File("p.upd").c_str()), 0);
  EXPECT_EQ(Sim().Frames().size(), 6u);
  const auto images = Family().Images();
  ASSERT_EQ(images.size(), 2u);
  EXPECT_FALSE(images[0].complete);
  EXPECT_TRUE(images[1].complete);
  // 6000 body bytes and the two head bytes. Nothing from the broken-off attempt is mixed in.
  EXPECT_EQ(images[1].image.size(), 6002u);
}

TEST_F(TransferUdpTest, ImageWithABadSumIsRefusedAtItsLastPiece) {
  const Bytes body = Pattern(100);
  auto image = *update::BuildTransferImage(ClearUpdateFile(HeaderFor(body, 0), body));
  image.back() ^= 0x01;
  wire::LinkScramble(image);
  NoPause noPause;
  const update::PieceSink sink = [](std::span<const std::uint8_t> piece) {
    return kx::session::DefaultState().Link().SendFrame(piece);
  };
  EXPECT_EQ(update::SendInPieces(image, update::kFirmwareSchedule, sink, noPause), 1u);
  const auto images = Family().Images();
  ASSERT_EQ(images.size(), 1u);
  EXPECT_TRUE(images[0].complete);
  EXPECT_FALSE(images[0].sumOk);
  EXPECT_EQ(Sim().Frames().size(), 257u);
}

// The status tells the causes apart: 2 for a file that was read but refused, 1 for one that cannot
// be read and for a null path. All checks come before the first send, so no frame may appear.
TEST_F(TransferUdpTest, RefusedFilesSendNothing) {
  const Bytes body = Pattern(100);
  WriteUpdateFile(dir_.File("k9.upd"), HeaderFor(body, 9), body);
  WriteUpdateFile(dir_.File("k3.upd"), HeaderFor(body, 3), body);  // a whole form of the wrong length
  WriteBytes(dir_.File("short.upd"), FileScrambled(Bytes(600, 0)));
  EXPECT_EQ(KX_Upgrade(dir_.File("k9.upd").c_str()), 2);
  EXPECT_EQ(KX_Upgrade(dir_.File("k3.upd").c_str()), 2);
  EXPECT_EQ(KX_Upgrade(dir_.File("short.upd").c_str()), 2);
  EXPECT_EQ(KX_Upgrade(dir_.File("none.upd").c_str()), 1);
  EXPECT_EQ(KX_Upgrade(nullptr), 1);
  EXPECT_TRUE(Sim().Frames().empty());
}

TEST_F(TransferUdpTest, WithoutALinkTheFirstPieceFails) {
  // Both files are valid, so the 1 from each call comes from the send. A refused file would give
  // 2.
  KX_Close();
  const Bytes body = Pattern(100);
  WriteUpdateFile(dir_.File("p.upd"), HeaderFor(body, 8), body);
  WriteBytes(dir_.File("f.fnt"), FileScrambled(ClearFontFile(1, FontRecords(1))));
  EXPECT_EQ(KX_Upgrade(dir_.File("p.upd").c_str()), 1);
  EXPECT_EQ(KX_UpgradFontFile(dir_.File("f.fnt").c_str()), 1);
}

struct ProgressLog {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> calls;
};

// The user pointer is the ProgressLog handed to KX_SetTransferProgress, so that log must live for
// as long as the callback is set.
void KX_CALL RecordProgress(uint32_t sent, uint32_t total, void* user) {
  static_cast<ProgressLog*>(user)->calls.emplace_back(sent, total);
}

TEST_F(TransferUdpTest, ProgressCallbackFollowsEachPieceUntilUnset) {
  WriteBytes(dir_.File("f.fnt"), FileScrambled(ClearFontFile(2, FontRecords(2))));
  ProgressLog log;
  ASSERT_EQ(KX_SetTransferProgress(RecordProgress, &log), 0u);
  ASSERT_EQ(KX_UpgradFontFile(dir_.File("f.fnt").c_str()), 0);
  ASSERT_EQ(log.calls.size(), 221u);
  // The first call comes after the first piece and reports 1, not 0, and the last reports 221 of
  // 221.
  for (std::uint32_t k = 0; k < 221; ++k) EXPECT_EQ(log.calls[k], std::make_pair(k + 1, 221u));

  // A refused piece: the calls stop with the last piece that went through.
  log.calls.clear();
  sim::Faults faults;
  faults.refuseAfterFrames = 5;
  Sim().SetFaults(faults);
  EXPECT_EQ(KX_UpgradFontFile(dir_.File("f.fnt").c_str()), 1);
  // The callback stays set from one transfer to the next. Five pieces are taken and the sixth is
  // refused, which brings no call of its own.
  ASSERT_EQ(log.calls.size(), 5u);
  EXPECT_EQ(log.calls.back(), std::make_pair(5u, 221u));

  Sim().SetFaults({});
  Family().AbandonOpen();
  log.calls.clear();
  // Unsetting also makes the library let go of the local log's address before this test ends.
  ASSERT_EQ(KX_SetTransferProgress(nullptr, nullptr), 0u);
  ASSERT_EQ(KX_UpgradFontFile(dir_.File("f.fnt").c_str()), 0);
  EXPECT_TRUE(log.calls.empty());
}

}  // namespace
}  // namespace kx::test
