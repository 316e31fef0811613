// The adapter search on fake sysfs trees laid out as the kernel lays out its USB serial
// drivers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/port_finder.h"
#include "support/sim_session.h"

namespace kx::platform {
namespace {

namespace fs = std::filesystem;

class FakeSysfs {
 public:
  FakeSysfs() { fs::create_directories(Sys() + "/class/tty"); }
  std::string Sys() const { return dir_.File("sys"); }
  std::string Dev() const { return dir_.File("dev"); }
  PortFinderRoots Roots() const { return {Sys(), Dev()}; }

  // A USB device folder (below devices/) with its ids.
  void UsbDevice(const std::string& folder, const std::string& vendor, const std::string& product) {
    const fs::path p = fs::path(Sys()) / "devices" / folder;
    fs::create_directories(p);
    std::ofstream(p / "idVendor") << vendor << "\n";
    std::ofstream(p / "idProduct") << product << "\n";
  }

  // A tty whose class entry links to `ttyFolder` (below devices/) and whose `device`
  // link points at `deviceFolder` (below devices/), both relative as the kernel makes them.
  void Tty(const std::string& name, const std::string& ttyFolder, const std::string& deviceFolder) {
    const fs::path devices = fs::path(Sys()) / "devices";
    const fs::path ttyDir = devices / ttyFolder;
    fs::create_directories(ttyDir);
    fs::create_directories(devices / deviceFolder);
    fs::create_directory_symlink(fs::relative(devices / deviceFolder, ttyDir), ttyDir / "device");
    const fs::path classDir = fs::path(Sys()) / "class" / "tty";
    fs::create_directory_symlink(fs::relative(ttyDir, classDir), classDir / name);
  }

  // A tty without any device (a virtual console).
  void VirtualTty(const std::string& name) {
    const fs::path ttyDir = fs::path(Sys()) / "devices" / "virtual" / "tty" / name;
    fs::create_directories(ttyDir);
    const fs::path classDir = fs::path(Sys()) / "class" / "tty";
    fs::create_directory_symlink(fs::relative(ttyDir, classDir), classDir / name);
  }

 private:
  test::TempDir dir_;
};

const std::string kHub = "pci0000:00/0000:00:14.0/usb1";

// ftdi_sio: class/tty/ttyUSB0 -> .../1-2/1-2:1.0/ttyUSB0/tty/ttyUSB0, device -> .../1-2:1.0/ttyUSB0.
void FtdiSioAdapter(FakeSysfs& fake, const std::string& port, const std::string& product) {
  const std::string usb = kHub + "/1-2";
  fake.UsbDevice(usb, "0403", product);
  fake.Tty(port, usb + "/1-2:1.0/" + port + "/tty/" + port, usb + "/1-2:1.0/" + port);
}

// cdc_acm: class/tty/ttyACM0 -> .../1-3/1-3:1.0/tty/ttyACM0, device -> .../1-3:1.0.
void CdcAcmAdapter(FakeSysfs& fake, const std::string& usbName, const std::string& port, const std::string& product) {
  const std::string usb = kHub + "/" + usbName;
  fake.UsbDevice(usb, "1a86", product);
  fake.Tty(port, usb + "/" + usbName + ":1.0/tty/" + port, usb + "/" + usbName + ":1.0");
}

void OnboardPort(FakeSysfs& fake) { fake.Tty("ttyS0", "platform/serial8250/tty/ttyS0", "platform/serial8250"); }

TEST(PortFinder, FindsTheAdapterInEachDriverLayout) {
  struct Case {
    const char* name;
    void (*build)(FakeSysfs&);
    const char* expected;  // below the dev root; empty: none
  };
  const Case cases[] = {
      {"ftdi_sio", [](FakeSysfs& f) { FtdiSioAdapter(f, "ttyUSB0", "a4a7"); }, "ttyUSB0"},
      {"cdc_acm upper-case id", [](FakeSysfs& f) { CdcAcmAdapter(f, "1-3", "ttyACM0", "A4A7"); }, "ttyACM0"},
      {"among other ports",
       [](FakeSysfs& f) {
         f.VirtualTty("tty0");
         OnboardPort(f);
         CdcAcmAdapter(f, "1-4", "ttyACM3", "6001");
         FtdiSioAdapter(f, "ttyUSB1", "a4a7");
       },
       "ttyUSB1"},
      {"first in name order",
       [](FakeSysfs& f) {
         CdcAcmAdapter(f, "1-5", "ttyACM1", "a4a7");
         CdcAcmAdapter(f, "1-3", "ttyACM0", "a4a7");
       },
       "ttyACM0"},
      {"another product id", [](FakeSysfs& f) { FtdiSioAdapter(f, "ttyUSB0", "6001"); }, ""},
      {"matching device without a tty", [](FakeSysfs& f) { f.UsbDevice(kHub + "/1-2", "0403", "a4a7"); }, ""},
      {"only ports off USB",
       [](FakeSysfs& f) {
         f.VirtualTty("tty0");
         OnboardPort(f);
       },
       ""},
      // The tty's own USB device decides, not a hub further up that happens to match.
      {"match only on the hub above",
       [](FakeSysfs& f) {
         f.UsbDevice(kHub + "/1-6", "05e3", "a4a7");
         const std::string usb = kHub + "/1-6/1-6.1";
         f.UsbDevice(usb, "0403", "6001");
         f.Tty("ttyUSB0", usb + "/1-6.1:1.0/ttyUSB0/tty/ttyUSB0", usb + "/1-6.1:1.0/ttyUSB0");
       },
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeSysfs fake;
    c.build(fake);
    const std::string expected = *c.expected ? (fs::path(fake.Dev()) / c.expected).string() : "";
    EXPECT_EQ(FindUsbSerialPort(fake.Roots()), expected);
  }
}

TEST(PortFinder, NoSysfsAtAllFindsNothing) {
  test::TempDir dir;
  EXPECT_EQ(FindUsbSerialPort({dir.File("absent"), dir.File("dev")}), "");
  fs::create_directories(dir.File("sys"));  // a sysfs without a tty class
  EXPECT_EQ(FindUsbSerialPort({dir.File("sys"), dir.File("dev")}), "");
}

}  // namespace
}  // namespace kx::platform
