// Finds the controller's USB serial adapter (USB product id A4A7) among the system's ports.
#pragma once

#include <string>

namespace kx::platform {

inline constexpr const char* kAdapterProductId = "a4a7";

// Where the system describes its devices and where their nodes live; tests point
// these at a fake tree.
struct PortFinderRoots {
  std::string sysfs = "/sys";
  std::string dev = "/dev";
};

// The device path of the first serial port (in name order) whose USB device has the
// adapter's product id; empty when there is none.
std::string FindUsbSerialPort(const PortFinderRoots& roots = {});

}  // namespace kx::platform
