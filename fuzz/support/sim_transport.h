// A transport that hands every frame to an in-process simulator and records what it
// answers in the piece format FuzzTransport reads back (a length byte, then the bytes),
// so that a recorded exchange is a seed that walks the reader's success path.
#pragma once

#include <algorithm>
#include <deque>
#include <vector>

#include "link/transport.h"
#include "simulator.h"
#include "wire/frame.h"
#include "wire/scramble.h"

namespace kx::fuzz {

class SimTransport final : public link::Transport {
 public:
  SimTransport(link::TransportKind kind, sim::Simulator& sim, std::vector<std::uint8_t>& record)
      : kind_(kind), sim_(sim), record_(record) {}

  link::Framing Describe() const override { return link::FramingOf(kind_); }

  long Send(std::span<const std::uint8_t> frame) override {
    auto payload = kind_ == link::TransportKind::kUdp ? frame.subspan(wire::kSumSize) : frame;
    std::vector<std::uint8_t> clear(payload.begin(), payload.end());
    wire::LinkUnscramble(clear);
    if (kind_ != link::TransportKind::kSerial) queued_.push_back({wire::ScrambleByte(wire::kAckAccepted)});
    for (auto& reply : sim_.HandleSerialFrame(clear)) {
      // A piece carries at most 255 bytes.
      for (std::size_t at = 0; at < reply.size(); at += 255)
        queued_.emplace_back(reply.begin() + static_cast<std::ptrdiff_t>(at),
                             reply.begin() + static_cast<std::ptrdiff_t>(std::min(reply.size(), at + 255)));
    }
    return static_cast<long>(frame.size());
  }

  link::Received ReceiveSome(std::span<std::uint8_t> buffer, const platform::Deadline&) override {
    if (queued_.empty()) return {};
    auto& piece = queued_.front();
    if (kind_ == link::TransportKind::kUdp && piece.size() > buffer.size()) {
      queued_.pop_front();
      return {};
    }
    const std::size_t n = std::min(piece.size(), buffer.size());
    std::copy_n(piece.begin(), n, buffer.begin());
    record_.push_back(static_cast<std::uint8_t>(n));
    record_.insert(record_.end(), piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(n));
    if (n == piece.size()) queued_.pop_front();
    else piece.erase(piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(n));
    return {true, n};
  }

  void DiscardPending() override { queued_.clear(); }

 private:
  link::TransportKind kind_;
  sim::Simulator& sim_;
  std::vector<std::uint8_t>& record_;
  std::deque<std::vector<std::uint8_t>> queued_;
};

}  // namespace kx::fuzz
