// The link over an FTDI USB adapter through its driver: framed as a COM port is.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "link/transport.h"
#include "platform/clock.h"
#include "platform/ftdi_device.h"

namespace kx::link {

// FTDI's own USB ids; the driver library needs them named to open a device.
inline constexpr std::uint16_t kFtdiVendorId = 0x0403;
inline constexpr std::uint16_t kFtdiProductId = 0x6001;

using Sleeper = std::function<void(std::int64_t ms)>;

class FtdiTransport final : public Transport {
 public:
  FtdiTransport(std::unique_ptr<platform::FtdiDevice> device, const platform::Clock& clock)
      : device_(std::move(device)), clock_(&clock) {}

  Framing Describe() const override { return kSerialLineFraming; }
  long Send(std::span<const std::uint8_t> frame) override;
  // The driver hands over what it has: reads on until the buffer is full or the
  // read window (cut short by `deadline`) ended.
  Received ReceiveSome(std::span<std::uint8_t> buffer, const platform::Deadline& deadline) override;
  void DiscardPending() override;

 private:
  std::unique_ptr<platform::FtdiDevice> device_;
  const platform::Clock* clock_;
};

// OpenUsbDevice: opens adapter `index` and configures it for the controller's line.
// Null when it cannot be opened or reset (a device that fails its reset is closed).
std::unique_ptr<Transport> OpenUsbDevice(platform::FtdiDriver& driver, int index, const platform::Clock& clock,
                                         const Sleeper& sleep);

}  // namespace kx::link
