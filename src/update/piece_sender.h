// Pushes a prepared transfer image through the link in pieces, with the pauses the
// controller needs between them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

namespace kx::update {

// The pauses between pieces: a seam, so that tests of the pause rule need not wait.
class Pauser {
 public:
  virtual ~Pauser() = default;
  virtual void PauseMs(std::int64_t ms) = 0;
};

// Sleeps for real.
Pauser& SystemPauser();

struct PieceSchedule {
  std::size_t pieceSize;
  std::int64_t pauseAfterEachMs;  // after every piece, the last one included
  std::int64_t pauseAtEndMs;      // once more after the last piece
};

// Firmware: the controller writes each piece to flash before it takes the next.
inline constexpr PieceSchedule kFirmwareSchedule{1024, 10, 1000};
// Fonts go out back to back.
inline constexpr PieceSchedule kFontSchedule{1024, 0, 0};

// Sends one piece (already scrambled) as one frame; the send path's status.
using PieceSink = std::function<std::uint32_t(std::span<const std::uint8_t>)>;
// Told after each piece that went out: pieces sent so far, pieces in all.
using ProgressSink = std::function<void(std::uint32_t, std::uint32_t)>;

constexpr std::uint32_t PieceCount(std::size_t imageSize, std::size_t pieceSize) {
  return static_cast<std::uint32_t>((imageSize + pieceSize - 1) / pieceSize);
}

// 0 when every piece went out; 1 at the first piece that did not (nothing more is sent).
std::uint32_t SendInPieces(std::span<const std::uint8_t> image, const PieceSchedule& schedule,
                           const PieceSink& send, Pauser& pauser, const ProgressSink& progress = {});

}  // namespace kx::update
