// The whole library over a serial line: KX_Open in mode 0 on a real pseudo-terminal
// with the simulator on its other end.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "fake_ftdi_device.h"
#include "link/register_access.h"
#include "serial_fixture.h"
#include "wire/packing.h"
#include "wire/scramble.h"
#include "session/session.h"

namespace kx::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST_F(SerialLinkTest, ComPortNumbersAboveTwoOpenThatPortClampedTo256) {
  struct Case {
    std::uint16_t given;
    unsigned opened;
  };
  for (const Case c : {Case{3, 3}, Case{17, 17}, Case{256, 256}, Case{300, 256}, Case{65535, 256}}) {
    SCOPED_TRACE(c.given);
    requested_.clear();
    Install(System());
    EXPECT_EQ(KX_Open(0, c.given, nullptr), 0u);
    EXPECT_EQ(requested_, std::vector<unsigned>{c.opened});
    EXPECT_EQ(kx::session::DefaultState().Link().Context().portNumber, c.opened);
    EXPECT_EQ(kx::session::DefaultState().Link().Context().comPath, server_.DevicePath());
    EXPECT_EQ(KX_Close(), 0u);
  }
}

TEST_F(SerialLinkTest, TheFirstFrameIsTheBoardIdReadWithoutSumOrAcknowledgement) {
  OpenLine();
  ASSERT_FALSE(sim_.Frames().empty());
  EXPECT_EQ(sim_.Frames()[0].clear, (Bytes{0xDA, 0x00, 0x05, 0x7E}));
}

TEST_F(SerialLinkTest, RegisterReadsAndWrites) {
  OpenLine();
  const std::uint8_t raw[5] = {0x7F, 0x7F, 0x7F, 0x7F, 0x7E};  // -2
  ASSERT_EQ(KX_WriteParam(0x123, raw), 0u);
  std::uint8_t back[5] = {};
  ASSERT_EQ(KX_ReadParam(0x123, back), 0u);
  EXPECT_EQ(Bytes(back, back + 5), Bytes(raw, raw + 5));
  EXPECT_EQ(sim_.GetRegister(0x123), 0xFFFFFFFEu);

  std::uint8_t wide[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0x7F};
  ASSERT_EQ(KX_WriteParam_New(0x140, wide), 0u);
  std::uint8_t wideBack[10] = {};
  ASSERT_EQ(KX_ReadParam_New(0x140, wideBack), 0u);
  EXPECT_EQ(Bytes(wideBack, wideBack + 10), Bytes(wide, wide + 10));

  // The stream models' read is answered with its header reversed on a serial line.
  sim_.SetRegister(0x7D0, 4242);
  std::uint32_t value = 0;
  ASSERT_EQ(link::RegisterAccess(kx::session::DefaultState().Link()).ReadRegisterExtended(0x7D0, value), 0u);
  EXPECT_EQ(value, 4242u);
}

TEST_F(SerialLinkTest, EveryByteValueCrossesTheLineBothWays) {
  OpenLine();
  // Controller to host: wide registers whose clear bytes run through all 256 values
  // put every scrambled value on the line.
  for (unsigned reg = 0; reg < 26; ++reg) {
    std::array<std::uint8_t, 10> ten{};
    for (unsigned i = 0; i < 10; ++i) ten[i] = static_cast<std::uint8_t>(reg * 10 + i);
    sim_.SetWideRegister(static_cast<std::uint16_t>(0x300 + reg), ten);
    std::uint8_t got[10] = {};
    ASSERT_EQ(KX_ReadParam_New(static_cast<std::uint16_t>(0x300 + reg), got), 0u) << reg;
    EXPECT_EQ(Bytes(got, got + 10), Bytes(ten.begin(), ten.end())) << reg;
  }
  // Host to controller: KX_WritePort sends its bytes unchanged.
  sim_.ClearFrames();
  Bytes all(256);
  for (unsigned i = 0; i < 256; ++i) all[i] = static_cast<std::uint8_t>(i);
  ASSERT_EQ(KX_WritePort(all.data(), static_cast<std::uint32_t>(all.size())), 0u);
  Bytes arrived;
  for (std::size_t frames = 1; arrived.size() < all.size() && sim_.WaitForFrames(frames, 2000); ++frames) {
    arrived.clear();
    for (const auto& f : sim_.Frames()) arrived.insert(arrived.end(), f.clear.begin(), f.clear.end());
  }
  wire::LinkScramble(arrived);  // back to what went on the line
  EXPECT_EQ(arrived, all);
}

TEST_F(SerialLinkTest, ShortReplyFailsAndLeavesTheNextReplyIntact) {
  OpenLine();
  sim_.SetRegister(0x20, 7);
  kx::sim::Faults faults;
  faults.truncateReply = 1;
  sim_.SetFaults(faults);
  std::uint8_t raw[5] = {};
  EXPECT_EQ(KX_ReadParam(0x20, raw), 1u);
  ASSERT_EQ(KX_ReadParam(0x20, raw), 0u);
  EXPECT_EQ(wire::UnpackValue(raw), 7u);
}

TEST_F(SerialLinkTest, ReplyWithinTheReadWindowIsTaken) {
  OpenLine();
  sim_.SetRegister(0x21, 99);
  kx::sim::Faults faults;
  faults.replyDelayMs = 20;
  sim_.SetFaults(faults);
  std::uint8_t raw[5] = {};
  ASSERT_EQ(KX_ReadParam(0x21, raw), 0u);
  EXPECT_EQ(wire::UnpackValue(raw), 99u);
}

TEST_F(SerialLinkTest, LateReplyFailsAndNeverAnswersTheNextCommand) {
  OpenLine();
  sim_.SetRegister(0x22, 1);
  kx::sim::Faults faults;
  faults.replyDelayMs = 300;
  sim_.SetFaults(faults);
  const std::size_t before = server_.RepliesSent();
  std::uint8_t raw[5] = {};
  EXPECT_EQ(KX_ReadParam(0x22, raw), 1u);
  // The stale reply (value 1) reaches the line while the host is idle.
  ASSERT_TRUE(server_.WaitForReplies(before + 1, 5000));
  sim_.SetFaults({});
  sim_.SetRegister(0x22, 2);
  ASSERT_EQ(KX_ReadParam(0x22, raw), 0u);
  EXPECT_EQ(wire::UnpackValue(raw), 2u);
}

TEST_F(SerialLinkTest, SilentControllerFailsTheOpen) {
  Install(System());
  kx::sim::Faults faults;
  faults.silent = true;
  sim_.SetFaults(faults);
  EXPECT_EQ(KX_Open(0, 3, nullptr), 1u);
  EXPECT_FALSE(kx::session::DefaultState().Link().IsOpen());
}

TEST_F(SerialLinkTest, AnotherModelIsRefusedAndTheLineClosed) {
  Install(System());
  sim_.SetModel(*wire::FindModelByName("M1"));
  EXPECT_EQ(KX_Open(0, 3, nullptr), 2u);
  EXPECT_FALSE(kx::session::DefaultState().Link().IsOpen());
}

TEST_F(SerialLinkTest, MissingComPortFailsTheOpen) {
  auto system = System();
  system.comPortPath = [this](unsigned) { return empty_.File("ttyS9"); };
  Install(std::move(system));
  EXPECT_EQ(KX_Open(0, 10, nullptr), 1u);
  EXPECT_FALSE(kx::session::DefaultState().Link().IsOpen());
}

// A sysfs tree with the adapter on ttyACM0, whose /dev node is the simulator's line.
void AdapterOn(const std::string& sys, const std::string& dev, const std::string& target) {
  namespace fs = std::filesystem;
  const fs::path usb = fs::path(sys) / "devices/pci0000:00/usb1/1-1";
  const fs::path tty = usb / "1-1:1.0/tty/ttyACM0";
  fs::create_directories(tty);
  std::ofstream(usb / "idVendor") << "1a86\n";
  std::ofstream(usb / "idProduct") << "a4a7\n";
  fs::create_directory_symlink("../../../1-1:1.0", tty / "device");
  fs::create_directories(fs::path(sys) / "class/tty");
  fs::create_directory_symlink(fs::relative(tty, fs::path(sys) / "class/tty"), fs::path(sys) / "class/tty/ttyACM0");
  fs::create_directories(dev);
  fs::create_symlink(target, fs::path(dev) / "ttyACM0");
}

TEST_F(SerialLinkTest, PortsUpToTwoOpenTheAdapterTheSearchFinds) {
  TempDir tree;
  AdapterOn(tree.File("sys"), tree.File("dev"), server_.DevicePath());
  auto system = System();
  system.finderRoots = {tree.File("sys"), tree.File("dev")};
  for (std::uint16_t port : {0, 1, 2}) {
    SCOPED_TRACE(port);
    Install(system);
    ASSERT_EQ(KX_Open(0, port, nullptr), 0u);
    EXPECT_EQ(kx::session::DefaultState().Link().Context().comPath, tree.File("dev") + "/ttyACM0");
    EXPECT_TRUE(requested_.empty());
    std::uint8_t raw[5] = {};
    EXPECT_EQ(KX_ReadParam(0x10, raw), 0u);
    EXPECT_EQ(KX_Close(), 0u);
  }
}

TEST_F(SerialLinkTest, NoAdapterAndNoUsbDeviceFailsTheOpen) {
  Install(System());  // no driver library at all
  EXPECT_EQ(KX_Open(0, 0, nullptr), 1u);
  EXPECT_EQ(kx::session::DefaultState().Link().Context().comPath, "");

  auto state = std::make_shared<sim::FakeFtdiState>();
  state->present = false;  // the driver is there, the device is not
  auto system = System();
  system.loadFtdiDriver = [state] { return std::make_unique<sim::FakeFtdiDriver>(state); };
  Install(std::move(system));
  EXPECT_EQ(KX_Open(0, 2, nullptr), 1u);
  EXPECT_EQ(state->calls, std::vector<std::string>{"open 0 0403 6001"});
  EXPECT_FALSE(kx::session::DefaultState().Link().IsOpen());

  // The system's own driver library, where it is installed, finds no device here either.
  auto real = System();
  real.loadFtdiDriver = platform::LoadFtdiDriver;
  Install(std::move(real));
  EXPECT_EQ(KX_Open(0, 0, nullptr), 1u);
  EXPECT_FALSE(kx::session::DefaultState().Link().IsOpen());
}

TEST_F(SerialLinkTest, ANetworkOpenWithoutAddressLeavesTheLineOpenButSelectsTheNetwork) {
  OpenLine();
  const auto before = sim_.Frames().size();
  EXPECT_EQ(KX_Open(1, 7, nullptr), 1u);
  EXPECT_TRUE(kx::session::DefaultState().Link().IsOpen());
  EXPECT_EQ(kx::session::DefaultState().Link().Context().mode, 1u);
  EXPECT_EQ(kx::session::DefaultState().Link().Context().portNumber, 7u);
  // The mode now names the network, which has no socket: nothing goes down the line.
  const std::uint8_t raw[5] = {0, 0, 0, 0, 1};
  EXPECT_EQ(KX_WriteParam(0x10, raw), 1u);
  std::uint8_t back[5] = {};
  EXPECT_EQ(KX_ReadParam(0x10, back), 1u);
  EXPECT_FALSE(sim_.WaitForFrames(before + 1, 100));
  // Opened again in mode 0, the line carries commands as before.
  EXPECT_EQ(KX_Open(0, 3, nullptr), 0u);
  EXPECT_EQ(KX_WriteParam(0x10, raw), 0u);
}

TEST_F(SerialLinkTest, CloseOnAClosedLinkReturnsZero) {
  EXPECT_EQ(KX_Close(), 0u);
  OpenLine();
  EXPECT_EQ(KX_Close(), 0u);
  EXPECT_EQ(KX_Close(), 0u);
  std::uint8_t raw[5] = {};
  EXPECT_EQ(KX_ReadParam(0x10, raw), 1u);
  // The port is free again after the close.
  EXPECT_EQ(KX_Open(0, 3, nullptr), 0u);
}

}  // namespace
}  // namespace kx::test

namespace kx::test {
namespace {

// Without any test seam: the library's own link opens COM ports by the system's names.
TEST(SerialProcessLink, ModeZeroUsesTheSystemsComPortNames) {
  EXPECT_EQ(KX_Open(0, 300, nullptr), 1u);  // no controller on the last serial port
  EXPECT_EQ(kx::session::DefaultState().Link().Context().portNumber, 256u);
  EXPECT_EQ(kx::session::DefaultState().Link().Context().comPath, "/dev/ttyS255");
  EXPECT_FALSE(kx::session::DefaultState().Link().IsOpen());
}

}  // namespace
}  // namespace kx::test
