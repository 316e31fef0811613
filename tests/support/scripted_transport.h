// A transport that plays back scripted arrivals and records what was sent, for testing
// the link's framing and reply rules without sockets or real time.
#pragma once

#include <deque>
#include <vector>

#include "link/transport.h"
#include "platform/clock.h"

namespace kx::test {

class ScriptedTransport final : public link::Transport {
 public:
  ScriptedTransport(link::TransportKind kind, platform::ManualClock& clock) : kind_(kind), clock_(clock) {}

  link::Framing Describe() const override { return link::FramingOf(kind_); }

  long Send(std::span<const std::uint8_t> frame) override {
    sent.emplace_back(frame.begin(), frame.end());
    if (sendLimit >= 0) return std::min<long>(sendLimit, static_cast<long>(frame.size()));
    return static_cast<long>(frame.size());
  }

  link::Received ReceiveSome(std::span<std::uint8_t> buffer, const platform::Deadline& deadline) override {
    ++receives;
    if (arrivals.empty()) {
      // Silence: the whole remaining wait passes.
      clock_.Advance(deadline.RemainingMs());
      return {};
    }
    auto arrival = std::move(arrivals.front());
    arrivals.pop_front();
    if (kind_ == link::TransportKind::kUdp && arrival.size() > buffer.size()) return {};
    const std::size_t n = std::min(arrival.size(), buffer.size());
    std::copy_n(arrival.begin(), n, buffer.begin());
    if (kind_ != link::TransportKind::kUdp && n < arrival.size())
      arrivals.emplace_front(arrival.begin() + static_cast<std::ptrdiff_t>(n), arrival.end());
    return {true, n};
  }

  void DiscardPending() override {
    discarded += arrivals.size();
    if (dropQueuedOnDiscard) arrivals.clear();
  }

  // Each entry arrives as one datagram (or one piece of a stream), scrambled already.
  std::deque<std::vector<std::uint8_t>> arrivals;
  std::vector<std::vector<std::uint8_t>> sent;
  long sendLimit = -1;
  int receives = 0;
  std::size_t discarded = 0;
  bool dropQueuedOnDiscard = false;

 private:
  link::TransportKind kind_;
  platform::ManualClock& clock_;
};

}  // namespace kx::test
