/*
 * Picks the adapter's port name from a device list by two text tests and builds its Windows device
 * path.
 */
#include "platform/port_finder.h"

namespace kx::platform {

std::string AdapterPortName(std::span<const PortDevice> devices) {
  for (const PortDevice& device : devices) {
    if (device.hardwareId.find(kAdapterHardwareIdPart) == std::string::npos) continue;
    const std::size_t at = device.friendlyName.find("COM");
    if (at == std::string::npos) continue;
    std::string name = device.friendlyName.substr(at);
    // Cannot be empty, since it starts with "COM".
    name.pop_back();  // the closing parenthesis
    return name;
  }
  return {};
}

std::string DeviceNamespacePath(const std::string& portName) { return "\\\\.\\" + portName; }

}  // namespace kx::platform
