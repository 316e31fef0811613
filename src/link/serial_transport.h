// The link over a COM port: frames go out as they are, replies come back as one read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "link/transport.h"
#include "platform/serial_port.h"

namespace kx::link {

// The line as the COM port and the FTDI adapter are set up: 19200 baud, 8 data bits, no
// parity, one stop bit, so with the start bit ten bits carry a byte.
inline constexpr std::int64_t kSerialBaud = 19200;
inline constexpr std::int64_t kSerialBitsPerByte = 10;

// A serial read waits this long for the first bytes of a reply, and on top of it the
// time the bytes it asks for take on the wire at the line's rate (a 1472-byte piece of a
// page takes 767 ms), ending as soon as they are in.
inline constexpr std::int64_t kSerialReadWindowMs = 100;
constexpr std::int64_t SerialReadWindowMs(std::size_t bytes) {
  const auto bits = static_cast<std::int64_t>(bytes) * kSerialBitsPerByte * 1000;
  return kSerialReadWindowMs + (bits + kSerialBaud - 1) / kSerialBaud;
}

class SerialTransport final : public Transport {
 public:
  SerialTransport(std::unique_ptr<platform::SerialPort> port, const platform::Clock& clock)
      : port_(std::move(port)), clock_(&clock) {}

  Framing Describe() const override { return kSerialLineFraming; }
  long Send(std::span<const std::uint8_t> frame) override;
  // Waits until the whole buffer came or the read window (cut short by `deadline`)
  // ended, and returns what came.
  Received ReceiveSome(std::span<std::uint8_t> buffer, const platform::Deadline& deadline) override;
  void DiscardPending() override;

 private:
  std::unique_ptr<platform::SerialPort> port_;
  const platform::Clock* clock_;
};

}  // namespace kx::link
