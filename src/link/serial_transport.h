// The link over a COM port: frames go out as they are, replies come back as one read.
#pragma once

#include <memory>

#include "link/transport.h"
#include "platform/serial_port.h"

namespace kx::link {

// A serial read waits at most this long for the bytes it asks for.
inline constexpr std::int64_t kSerialReadWindowMs = 100;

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
