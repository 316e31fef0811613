// One interface for every transport the link can use: bytes in, bytes out, deadlines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/clock.h"
#include "wire/frame.h"

namespace kx::link {

// How replies come back from the controller.
enum class ReplyReads {
  kWhole,        // one receive is one whole reply, of whatever length (a datagram)
  kOneRead,      // one read of the expected count brings the reply, or nothing will
  kReassembled,  // a byte stream: pieces are read on to the reply's length
};

// What a transport does to frames and replies: the link follows this description and
// never asks which transport it has.
struct Framing {
  bool sumPrefix = false;      // each frame goes out behind its 16-bit sum
  std::size_t maxFrame = 0;    // the longest frame (the sum not counted) one send carries; 0 no limit
  bool acknowledged = false;   // the controller answers each frame with one byte
  ReplyReads replies = ReplyReads::kReassembled;
  bool serialMode = false;     // opened in KX_Open's mode 0 (a COM port or a USB adapter), not 1
};

inline constexpr Framing kDatagramFraming{true, wire::kMaxUdpPayload, true, ReplyReads::kWhole, false};
inline constexpr Framing kStreamFraming{false, 0, true, ReplyReads::kReassembled, false};
inline constexpr Framing kSerialLineFraming{false, 0, false, ReplyReads::kOneRead, true};

// The framings of the library's transports by name, for the seams that stand in for them.
enum class TransportKind { kUdp, kStream, kSerial };
constexpr Framing FramingOf(TransportKind kind) {
  switch (kind) {
    case TransportKind::kUdp:
      return kDatagramFraming;
    case TransportKind::kStream:
      return kStreamFraming;
    case TransportKind::kSerial:
      break;
  }
  return kSerialLineFraming;
}

struct Received {
  bool ok = false;          // false: nothing arrived before the deadline, or a failure
  std::size_t length = 0;
};

class Transport {
 public:
  virtual ~Transport() = default;
  virtual Framing Describe() const = 0;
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
