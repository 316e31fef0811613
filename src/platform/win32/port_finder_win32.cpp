// The adapter among the present devices of the ports class, through SetupAPI.
#include "platform/win32/windows_headers.h"
#include <setupapi.h>

#include <vector>

#include "platform/port_finder.h"

namespace kx::platform {
namespace {

// The ports class, {4D36E978-E325-11CE-BFC1-08002BE10318}.
constexpr GUID kPortsClass = {0x4D36E978, 0xE325, 0x11CE, {0xBF, 0xC1, 0x08, 0x00, 0x2B, 0xE1, 0x03, 0x18}};

// A text property of one device: the buffer grows (zero-filled) while the system says
// it is too small. Multi-texts come back as their first text.
std::string TextProperty(HDEVINFO set, SP_DEVINFO_DATA& device, DWORD property) {
  std::vector<char> buffer(256, '\0');
  for (;;) {
    DWORD needed = 0;
    if (::SetupDiGetDeviceRegistryPropertyA(set, &device, property, nullptr, reinterpret_cast<BYTE*>(buffer.data()),
                                            static_cast<DWORD>(buffer.size() - 1), &needed))
      return std::string(buffer.data());  // the last byte stays zero: always terminated
    if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed < buffer.size()) return {};
    buffer.assign(needed + 1, '\0');
  }
}

}  // namespace

std::string FindUsbSerialPort(const PortFinderRoots& /*roots: a sysfs tree has no meaning here*/) {
  const HDEVINFO set = ::SetupDiGetClassDevsA(&kPortsClass, nullptr, nullptr, DIGCF_PRESENT);
  if (set == INVALID_HANDLE_VALUE) return {};
  std::vector<PortDevice> devices;
  SP_DEVINFO_DATA device{};
  device.cbSize = sizeof device;
  for (DWORD i = 0; ::SetupDiEnumDeviceInfo(set, i, &device); ++i) {
    PortDevice found;
    found.hardwareId = TextProperty(set, device, SPDRP_HARDWAREID);
    // The friendly name only matters for the adapter.
    if (found.hardwareId.find(kAdapterHardwareIdPart) != std::string::npos)
      found.friendlyName = TextProperty(set, device, SPDRP_FRIENDLYNAME);
    devices.push_back(std::move(found));
  }
  ::SetupDiDestroyDeviceInfoList(set);
  const std::string name = AdapterPortName(devices);
  return name.empty() ? std::string() : DeviceNamespacePath(name);
}

}  // namespace kx::platform
