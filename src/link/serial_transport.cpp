#include "link/serial_transport.h"

#include <algorithm>

namespace kx::link {

long SerialTransport::Send(std::span<const std::uint8_t> frame) { return port_->Write(frame); }

Received SerialTransport::ReceiveSome(std::span<std::uint8_t> buffer, const platform::Deadline& deadline) {
  const platform::Deadline window(*clock_, std::min(SerialReadWindowMs(buffer.size()), deadline.RemainingMs()));
  const long n = port_->Read(buffer, window);
  if (n <= 0) return {};
  return {true, static_cast<std::size_t>(n)};
}

void SerialTransport::DiscardPending() { port_->DiscardInput(); }

}  // namespace kx::link
