// A serial line that takes every frame and keeps its bytes, for the transfer functions:
// what went out can then be compared with the image that should have.
#pragma once

#include <vector>

#include "link/transport.h"
#include "update/piece_sender.h"

namespace kx::fuzz {

class RecordingTransport final : public link::Transport {
 public:
  explicit RecordingTransport(std::vector<std::uint8_t>& sent) : sent_(sent) {}
  link::Framing Describe() const override { return link::kSerialLineFraming; }
  long Send(std::span<const std::uint8_t> frame) override {
    sent_.insert(sent_.end(), frame.begin(), frame.end());
    largestFrame_ = std::max(largestFrame_, frame.size());
    return static_cast<long>(frame.size());
  }
  link::Received ReceiveSome(std::span<std::uint8_t>, const platform::Deadline&) override { return {}; }
  void DiscardPending() override {}
  std::size_t LargestFrame() const { return largestFrame_; }

 private:
  std::vector<std::uint8_t>& sent_;
  std::size_t largestFrame_ = 0;
};

// The transfers' pauses, skipped: the fuzzer needs no flash to settle.
class NoPause final : public update::Pauser {
 public:
  void PauseMs(std::int64_t) override {}
};

}  // namespace kx::fuzz
