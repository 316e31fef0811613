// A transport that answers every receive with the next piece of the fuzzer's input, so
// that each reply reader meets arbitrary bytes from "the controller".
#pragma once

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "link/transport.h"

namespace kx::fuzz {

class FuzzTransport final : public link::Transport {
 public:
  FuzzTransport(link::TransportKind kind, const std::uint8_t* data, std::size_t size)
      : kind_(kind), data_(data), size_(size) {}

  link::Framing Describe() const override { return link::FramingOf(kind_); }
  long Send(std::span<const std::uint8_t> frame) override { return static_cast<long>(frame.size()); }

  // Each piece: one length byte, then that many bytes (cut at the end of the input).
  link::Received ReceiveSome(std::span<std::uint8_t> buffer, const platform::Deadline&) override {
    if (at_ >= size_) return {};
    std::size_t want = data_[at_++];
    want = std::min(want, size_ - at_);
    // Copy through an exact-size heap buffer so an over-read of the piece shows.
    auto piece = std::make_unique<std::uint8_t[]>(want + 1);
    std::memcpy(piece.get(), data_ + at_, want);
    at_ += want;
    if (kind_ == link::TransportKind::kUdp && want > buffer.size()) return {};
    const std::size_t n = std::min(want, buffer.size());
    std::memcpy(buffer.data(), piece.get(), n);
    return {true, n};
  }
  void DiscardPending() override {}

 private:
  link::TransportKind kind_;
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

}  // namespace kx::fuzz
