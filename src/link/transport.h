// One interface for every transport the link can use: bytes in, bytes out, deadlines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/clock.h"

namespace kx::link {

enum class TransportKind { kUdp, kStream, kSerial };

struct Received {
  bool ok = false;          // false: nothing arrived before the deadline, or a failure
  std::size_t length = 0;
};

class Transport {
 public:
  virtual ~Transport() = default;
  virtual TransportKind Kind() const = 0;
  // Sends one whole frame (the framing is done by the caller). Returns bytes taken, -1 on error.
  virtual long Send(std::span<const std::uint8_t> frame) = 0;
  // Datagrams: one datagram from the controller of at most buffer.size() bytes.
  // Byte streams: up to buffer.size() bytes, whatever has arrived (at least one), or
  // ok with none when the peer has closed the connection.
  virtual Received ReceiveSome(std::span<std::uint8_t> buffer, const platform::Deadline& deadline) = 0;
  // Drops whatever is already queued, so that a late reply never answers a later command.
  virtual void DiscardPending() = 0;
};

}  // namespace kx::link
