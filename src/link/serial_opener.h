// Mode 0 of KX_Open on this system: a numbered COM port, else the controller's USB
// serial adapter, else the first FTDI device through its driver.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "link/ftdi_transport.h"
#include "link/link.h"
#include "platform/clock.h"
#include "platform/ftdi_device.h"
#include "platform/port_finder.h"
#include "platform/serial_port.h"

namespace kx::link {

// Everything the opener reaches outside the library, replaceable by tests.
struct SerialSystem {
  std::function<std::string(unsigned)> comPortPath = platform::ComPortPath;
  platform::PortFinderRoots finderRoots;
  std::function<std::unique_ptr<platform::FtdiDriver>()> loadFtdiDriver = platform::LoadFtdiDriver;
  const platform::Clock* clock = &platform::SystemClock();
  Sleeper sleep = platform::SleepMs;
};

class PlatformSerialOpener final : public SerialOpener {
 public:
  PlatformSerialOpener() = default;
  explicit PlatformSerialOpener(SerialSystem system) : system_(std::move(system)) {}
  std::unique_ptr<Transport> Open(LinkContext& ctx) override;

  // Port numbers above this name a COM port; the rest look for the adapter.
  static constexpr unsigned kHighestSearchPort = 2;
  static constexpr unsigned kHighestComPort = 256;

 private:
  std::unique_ptr<Transport> OpenComPort(const std::string& path);

  SerialSystem system_;
};

}  // namespace kx::link
