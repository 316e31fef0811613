#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include "platform/port_finder.h"

namespace kx::platform {
namespace {

namespace fs = std::filesystem;

bool IsWithin(const fs::path& p, const fs::path& root) {
  const auto [r, _] = std::mismatch(root.begin(), root.end(), p.begin(), p.end());
  return r == root.end();
}

std::string FirstLineLower(const fs::path& file) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.pop_back();
  for (auto& c : line) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return line;
}

// The product id of the USB device a tty hangs off: the nearest ancestor of its
// device folder that carries idVendor and idProduct (the interface folders between
// them carry neither). Empty when the tty is not on USB.
std::string UsbProductId(fs::path device, const fs::path& sysRoot) {
  std::error_code ec;
  while (IsWithin(device, sysRoot)) {
    if (fs::exists(device / "idVendor", ec) && fs::exists(device / "idProduct", ec))
      return FirstLineLower(device / "idProduct");
    if (device == sysRoot || !device.has_parent_path() || device.parent_path() == device) break;
    device = device.parent_path();
  }
  return {};
}

}  // namespace

std::string FindUsbSerialPort(const PortFinderRoots& roots) {
  std::error_code ec;
  const fs::path sysRoot = fs::canonical(roots.sysfs, ec);
  if (ec) return {};
  const fs::path classDir = sysRoot / "class" / "tty";
  std::vector<std::string> names;
  for (fs::directory_iterator it(classDir, ec), end; !ec && it != end; it.increment(ec))
    names.push_back(it->path().filename().string());
  std::sort(names.begin(), names.end());
  for (const auto& name : names) {
    const fs::path device = fs::canonical(classDir / name / "device", ec);
    if (ec) continue;  // virtual terminals have no device
    if (UsbProductId(device, sysRoot) == kAdapterProductId) return (fs::path(roots.dev) / name).string();
  }
  return {};
}

}  // namespace kx::platform
