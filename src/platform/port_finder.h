// Finds the controller's USB serial adapter (USB product id A4A7) among the system's ports.
#pragma once

#include <span>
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
// adapter's product id; empty when there is none. On Windows: the present devices of
// the ports class, chosen by AdapterPortName, as a DeviceNamespacePath (roots unused).
std::string FindUsbSerialPort(const PortFinderRoots& roots = {});

// Windows names the adapter by its device properties; the rule is kept apart from the
// enumeration (which finds nothing under test) so that it can be tested anywhere.
inline constexpr const char* kAdapterHardwareIdPart = "PID_A4A7";

struct PortDevice {
  std::string hardwareId;    // the first text of the hardware-id property
  std::string friendlyName;  // e.g. "USB Serial Port (COM12)"
};

// The port name of the first device, in enumeration order, whose hardware id contains
// "PID_A4A7" and whose friendly name contains "COM": the text from "COM" to the end,
// less its last character ("(COM12)" gives "COM12"). A matching device whose name has
// no "COM" is passed over. Empty when none.
std::string AdapterPortName(std::span<const PortDevice> devices);

// The device path of a port name ("COM12" gives "\\.\COM12").
std::string DeviceNamespacePath(const std::string& portName);

}  // namespace kx::platform
