// The simulator's side of firmware and font transfers: E9 with a known transferCode
// starts a transfer, and every frame after it is image data until the image is whole.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

#include "simulator.h"

namespace kx::sim {

struct ReceivedImage {
  std::uint8_t transferCode = 0;
  Bytes image;              // clear, from E9 on
  std::size_t pieces = 0;   // frames it came in
  bool complete = false;    // reached its length (plain form: ended by a short piece)
  bool sumOk = false;       // the trailing sum matches (forms that carry one)
};

class UpdateFamily final : public CommandFamily {
 public:
  bool Intercept(Exchange& exchange) override;
  bool Handle(Exchange& exchange) override;

  // The transfers that ended, whole or abandoned, in order.
  std::vector<ReceivedImage> Images() const;
  // The transfer being gathered, if any.
  std::optional<ReceivedImage> Open() const;
  // Ends the transfer being gathered as abandoned, as a controller reset would: the next
  // E9 starts afresh (a transfer cut short by a refused piece is otherwise still open).
  void AbandonOpen();

  // A transfer with no piece for this long is taken as abandoned at the next frame; the
  // plain form, whose length nobody announces, also ends so.
  static constexpr std::int64_t kIdleEndMs = 500;

 private:
  void Finish(bool complete);
  void Take(Exchange& exchange);

  mutable std::mutex mutex_;
  std::optional<ReceivedImage> open_;
  std::optional<std::size_t> expected_;
  std::int64_t lastPieceMs_ = 0;
  std::vector<ReceivedImage> images_;
};

}  // namespace kx::sim
