// A COM port: a raw serial line at 19200 baud, 8 data bits, no parity, one stop bit.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/clock.h"

namespace kx::platform {

class SerialPort {
 public:
  virtual ~SerialPort() = default;
  // Writes the whole of `bytes`. Returns the count written (short only when the line
  // stalled or failed part-way), or -1 when nothing could be written.
  virtual long Write(std::span<const std::uint8_t> bytes) = 0;
  // Reads until buffer.size() bytes came or the deadline passed. Returns the count read
  // (fewer than asked when the deadline ended the wait), or -1 on a failed read.
  virtual long Read(std::span<std::uint8_t> buffer, const Deadline& deadline) = 0;
  // Drops whatever has arrived and not been read.
  virtual void DiscardInput() = 0;
};

// Opens `path` for reading and writing, exclusively, in raw mode at 19200 8N1 without
// flow control, both queues purged. Null when the port cannot be opened or configured.
std::unique_ptr<SerialPort> OpenComPort(const std::string& path);

// The device path of COM port `number` (1-based) on this system.
std::string ComPortPath(unsigned number);

}  // namespace kx::platform
