// An FTDI USB serial adapter reached through its driver library rather than a COM port.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

namespace kx::platform {

// One open adapter; destroying it closes it. Configuration calls return 0 on success
// and a negative driver code on failure.
class FtdiDevice {
 public:
  virtual ~FtdiDevice() = default;
  virtual int Reset() = 0;
  // Driver values: data bits 8, stop bits 0 (= one), parity 0 (= none).
  virtual int SetDataCharacteristics(int dataBits, int stopBits, int parity) = 0;
  virtual int SetTransferSizes(unsigned inBytes, unsigned outBytes) = 0;
  virtual int SetTimeouts(unsigned readMs, unsigned writeMs) = 0;
  virtual int SetBaudRate(unsigned baud) = 0;
  // Mask: 1 the receive queue, 2 the transmit queue.
  virtual int Purge(unsigned mask) = 0;
  virtual int RaiseDtr() = 0;
  virtual int RaiseRts() = 0;
  virtual int SetLatencyTimer(unsigned ms) = 0;
  // Whatever the driver has received, at most buffer.size() bytes (0 when nothing has);
  // -1 on failure.
  virtual long Read(std::span<std::uint8_t> buffer) = 0;
  // Returns the count written or -1.
  virtual long Write(std::span<const std::uint8_t> bytes) = 0;
};

class FtdiDriver {
 public:
  virtual ~FtdiDriver() = default;
  // Opens the `index`-th adapter with these USB ids; null when there is none or it
  // cannot be opened.
  virtual std::unique_ptr<FtdiDevice> Open(int index, std::uint16_t vendorId, std::uint16_t productId) = 0;
};

// The system's FTDI driver library, loaded at run time; null when it is not installed.
std::unique_ptr<FtdiDriver> LoadFtdiDriver();

}  // namespace kx::platform
