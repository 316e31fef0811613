#include "link/ftdi_transport.h"

#include <algorithm>

#include "link/serial_transport.h"

namespace kx::link {

long FtdiTransport::Send(std::span<const std::uint8_t> frame) { return device_->Write(frame); }

Received FtdiTransport::ReceiveSome(std::span<std::uint8_t> buffer, const platform::Deadline& deadline) {
  const platform::Deadline window(*clock_, std::min(SerialReadWindowMs(buffer.size()), deadline.RemainingMs()));
  std::size_t have = 0;
  // Each driver read waits for the adapter's next USB packet, so this loop paces itself.
  while (have < buffer.size()) {
    const long n = device_->Read(buffer.subspan(have));
    if (n < 0) break;
    have += static_cast<std::size_t>(n);
    if (have < buffer.size() && window.Expired()) break;
  }
  if (have == 0) return {};
  return {true, have};
}

void FtdiTransport::DiscardPending() { device_->Purge(1); }

std::unique_ptr<Transport> OpenUsbDevice(platform::FtdiDriver& driver, int index, const platform::Clock& clock,
                                         const Sleeper& sleep) {
  auto device = driver.Open(index, kFtdiVendorId, kFtdiProductId);
  if (!device) return nullptr;
  if (device->Reset() != 0) return nullptr;  // closes the device
  sleep(100);
  // The results of the settings are not looked at: a device that takes some of them
  // still carries the line.
  (void)device->SetDataCharacteristics(8, 0, 0);
  (void)device->SetTransferSizes(1024, 1204);
  // The next setting (the value 0xFFFFFFFF) has no counterpart in libftdi and is left out.
  (void)device->SetTimeouts(100, 1000);
  (void)device->SetBaudRate(kSerialBaud);
  (void)device->Purge(3);
  (void)device->RaiseDtr();
  (void)device->RaiseRts();
  sleep(100);
  (void)device->SetLatencyTimer(100);
  return std::make_unique<FtdiTransport>(std::move(device), clock);
}

}  // namespace kx::link
