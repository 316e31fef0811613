#include "update/piece_sender.h"

#include <algorithm>

#include "platform/clock.h"

namespace kx::update {
namespace {

class SleepingPauser final : public Pauser {
 public:
  void PauseMs(std::int64_t ms) override { platform::SleepMs(ms); }
};

}  // namespace

Pauser& SystemPauser() {
  // Never destroyed, as the clock: a transfer may still run on another thread at exit.
  static Pauser* const pauser = new SleepingPauser;
  return *pauser;
}

std::uint32_t SendInPieces(std::span<const std::uint8_t> image, const PieceSchedule& schedule,
                           const PieceSink& send, Pauser& pauser, const ProgressSink& progress) {
  const std::uint32_t total = PieceCount(image.size(), schedule.pieceSize);
  std::uint32_t sent = 0;
  for (std::size_t at = 0; at < image.size(); at += schedule.pieceSize) {
    // The last piece may be shorter: 2500 bytes at 1024 go out as 1024, 1024 and 452.
    const std::size_t n = std::min(schedule.pieceSize, image.size() - at);
    if (send(image.subspan(at, n)) != 0) return 1;
    ++sent;
    if (progress) progress(sent, total);
    if (schedule.pauseAfterEachMs > 0) pauser.PauseMs(schedule.pauseAfterEachMs);
  }
  // An empty image sends nothing, yet still takes this pause and returns 0.
  if (schedule.pauseAtEndMs > 0) pauser.PauseMs(schedule.pauseAtEndMs);
  return 0;
}

}  // namespace kx::update
