/*
 * Chooses one way to open the serial line from the port number and the adapter search, and records
 * the choice in the context. The choice is final: if the chosen port does not open, the result is
 * null and the remaining ways are not tried.
 */
#include "link/serial_opener.h"

#include <algorithm>

#include "link/serial_transport.h"
#include "platform/serial_port.h"

namespace kx::link {

std::unique_ptr<Transport> PlatformSerialOpener::OpenComPort(const std::string& path) {
  auto port = platform::OpenComPort(path);
  if (!port) return nullptr;
  return std::make_unique<SerialTransport>(std::move(port), *system_.clock);
}

std::unique_ptr<Transport> PlatformSerialOpener::Open(LinkContext& ctx) {
  std::unique_ptr<Transport> transport;
  if (ctx.portNumber > kHighestSearchPort) {
    // The clamped number is written back to the context: 300 becomes 256.
    ctx.portNumber = static_cast<std::uint16_t>(std::min<unsigned>(ctx.portNumber, kHighestComPort));
    ctx.comPath = system_.comPortPath(ctx.portNumber);
    transport = OpenComPort(ctx.comPath);
  } else if (std::string found = platform::FindUsbSerialPort(system_.finderRoots); !found.empty()) {
    ctx.comPath = std::move(found);
    transport = OpenComPort(ctx.comPath);
  } else {
    // Clears a path left by an earlier open.
    ctx.comPath.clear();
    if (auto driver = system_.loadFtdiDriver()) transport = OpenUsbDevice(*driver, 0, *system_.clock, system_.sleep);
  }
  // Leaving before the sleep spares a failed open the delay.
  if (!transport) return nullptr;
  // The adapter needs a moment after opening before it carries commands.
  system_.sleep(100);
  return transport;
}

}  // namespace kx::link
