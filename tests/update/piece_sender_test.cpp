// The piece rule of both transfers, with a recording sink and pauser instead of a link.
#include <gtest/gtest.h>

#include <string>

#include "update/piece_sender.h"
#include "update_fixtures.h"

namespace kx::test {
namespace {

// Records sends, pauses and progress calls in one timeline.
class Recorder : public update::Pauser {
 public:
  // Only logs the wait, so the order and length of pauses can be checked without time passing.
  void PauseMs(std::int64_t ms) override { events.push_back("pause " + std::to_string(ms)); }

  // The returned function keeps a pointer to this Recorder, which must outlive it. It records the
  // piece before it decides the status, so a failed piece also appears in pieces and events.
  update::PieceSink Sink() {
    return [this](std::span<const std::uint8_t> piece) -> std::uint32_t {
      pieces.emplace_back(piece.begin(), piece.end());
      events.push_back("send " + std::to_string(piece.size()));
      return pieces.size() == failAt ? failStatus : 0;
    };
  }
  update::ProgressSink Progress() {
    return [this](std::uint32_t sent, std::uint32_t total) {
      events.push_back("progress " + std::to_string(sent) + "/" + std::to_string(total));
    };
  }

  std::vector<std::string> events;
  std::vector<Bytes> pieces;
  // Counted from 1. With 0 no piece fails, because pieces holds at least one entry when the two
  // are compared.
  std::size_t failAt = 0;
  std::uint32_t failStatus = 2;
};

TEST(PieceSenderTest, FirmwarePausesAfterEveryPieceAndOnceMoreAtTheEnd) {
  Recorder r;
  const Bytes image = Pattern(2500);
  EXPECT_EQ(update::SendInPieces(image, update::kFirmwareSchedule, r.Sink(), r), 0u);
  // 2500 bytes split into 1024 + 1024 + 452. The last piece gets its own 10 ms pause before the
  // closing 1000 ms.
  EXPECT_EQ(r.events, (std::vector<std::string>{"send 1024", "pause 10", "send 1024", "pause 10", "send 452",
                                                "pause 10", "pause 1000"}));
  Bytes joined;
  for (const auto& p : r.pieces) joined.insert(joined.end(), p.begin(), p.end());
  EXPECT_EQ(joined, image);
}

TEST(PieceSenderTest, ImageOfWholePiecesHasNoEmptyLastPiece) {
  Recorder r;
  EXPECT_EQ(update::SendInPieces(Pattern(2048), update::kFirmwareSchedule, r.Sink(), r), 0u);
  // 2048 is exactly two pieces, so no "send 0" may follow, yet the closing pause stays.
  EXPECT_EQ(r.events, (std::vector<std::string>{"send 1024", "pause 10", "send 1024", "pause 10", "pause 1000"}));
}

TEST(PieceSenderTest, FontImageGoesOutAs221PiecesWithoutPauses) {
  Recorder r;
  EXPECT_EQ(update::SendInPieces(Bytes(wire::kFontImageSize, 1), update::kFontSchedule, r.Sink(), r), 0u);
  // 225286 = 220 · 1024 + 6, hence 220 full pieces and a last one of 6 bytes.
  ASSERT_EQ(r.pieces.size(), 221u);
  EXPECT_EQ(r.pieces.back().size(), 6u);
  // rfind with position 0 can match only at the start, so this is a prefix test.
  for (const auto& e : r.events) EXPECT_EQ(e.rfind("pause", 0), std::string::npos) << e;
}

struct FailCase {
  std::uint32_t status;  // what the link gave for the piece
  std::size_t failAt;
};

void PrintTo(const FailCase& c, std::ostream* os) { *os << "status " << c.status << " at piece " << c.failAt; }

class PieceFailureTest : public ::testing::TestWithParam<FailCase> {};

// 5000 bytes make five pieces (4 · 1024 + 904). Whatever nonzero status the sink gives, the caller
// gets 1.
TEST_P(PieceFailureTest, FailedPieceEndsTheTransferWithOne) {
  Recorder r;
  r.failAt = GetParam().failAt;
  r.failStatus = GetParam().status;
  EXPECT_EQ(update::SendInPieces(Pattern(5000), update::kFirmwareSchedule, r.Sink(), r, r.Progress()), 1u);
  EXPECT_EQ(r.pieces.size(), GetParam().failAt);
  std::vector<std::string> expected;
  // Each piece before the failed one leaves send, progress and pause, in that order. The failed
  // one leaves its send alone: no progress, no pause, and not even the closing pause. For failAt 3
  // that is seven events.
  for (std::size_t k = 1; k < GetParam().failAt; ++k) {
    expected.push_back("send 1024");
    expected.push_back("progress " + std::to_string(k) + "/5");
    expected.push_back("pause 10");
  }
  expected.push_back("send 1024");
  EXPECT_EQ(r.events, expected);
}

INSTANTIATE_TEST_SUITE_P(Statuses, PieceFailureTest,
                         ::testing::Values(FailCase{1, 1}, FailCase{2, 3}, FailCase{4, 2}));

TEST(PieceSenderTest, ProgressCountsPiecesSentOfPiecesInAll) {
  Recorder r;
  EXPECT_EQ(update::SendInPieces(Pattern(3000), update::kFontSchedule, r.Sink(), r, r.Progress()), 0u);
  // Progress comes after the send, and its total is the number of pieces, not bytes: 3000 bytes
  // are 1024 + 1024 + 952, so 3.
  EXPECT_EQ(r.events, (std::vector<std::string>{"send 1024", "progress 1/3", "send 1024", "progress 2/3",
                                                "send 952", "progress 3/3"}));
}

}  // namespace
}  // namespace kx::test
