// The serial paths of KX_Open on Windows: COM ports by their device-namespace paths,
// the adapter search, and the D2XX driver that may not be installed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "kxlib.h"
#include "link/link.h"
#include "platform/ftdi_device.h"
#include "platform/serial_port.h"
#include "session/session.h"

namespace kx::test {
namespace {

TEST(ComPortPath, IsTheDeviceNamespaceForm) {
  const struct {
    unsigned number;
    const char* path;
  } cases[] = {{1, "\\\\.\\COM1"}, {3, "\\\\.\\COM3"}, {10, "\\\\.\\COM10"}, {256, "\\\\.\\COM256"}};
  for (const auto& c : cases) EXPECT_EQ(platform::ComPortPath(c.number), c.path) << c.number;
}

class SerialOpenTest : public ::testing::Test {
 protected:
  void TearDown() override { KX_Close(); }
  link::LinkContext& Context() { return kx::session::DefaultState().Link().Context(); }
};

// A port number above 256 is clamped and opened by the path formed from the clamped
// number; no such port exists here, so the open fails.
TEST_F(SerialOpenTest, HighPortNumbersAreClampedAndOpenedByTheirPath) {
  if (platform::OpenComPort(platform::ComPortPath(256))) GTEST_SKIP() << "this system has a COM256";
  EXPECT_EQ(KX_Open(0, 300, nullptr), 1u);
  EXPECT_EQ(Context().portNumber, 256u);
  EXPECT_EQ(Context().comPath, "\\\\.\\COM256");
}

// No adapter among the ports and no D2XX driver: the USB path has nothing to open.
TEST_F(SerialOpenTest, WithoutTheDriverLibraryTheUsbPathFails) {
  if (platform::LoadFtdiDriver()) GTEST_SKIP() << "ftd2xx.dll is installed here";
  for (std::uint16_t port : {0, 1, 2}) {
    EXPECT_EQ(KX_Open(0, port, nullptr), 1u) << port;
    EXPECT_EQ(Context().comPath, "") << "no adapter port is listed here";
  }
}

// The test command maps a COM port onto a simulator's serial line (Wine's port table);
// without it there is no line to talk to.
int MappedComPort() {
  const char* text = std::getenv("KX_TEST_COM_PORT");
  return text == nullptr ? 0 : std::atoi(text);
}

TEST_F(SerialOpenTest, AMappedComPortCarriesTheLink) {
  const int port = MappedComPort();
  if (port <= 2) GTEST_SKIP() << "no COM port mapped onto a simulator (KX_TEST_COM_PORT)";
  ASSERT_EQ(KX_Open(0, static_cast<std::uint16_t>(port), nullptr), 0u);
  EXPECT_EQ(Context().comPath, platform::ComPortPath(static_cast<unsigned>(port)));
  std::uint8_t value[5] = {};
  EXPECT_EQ(KX_ReadParam(0x2FE, value), 0u);
  EXPECT_EQ(KX_Close(), 0u);
  // Closed, it can be opened again.
  EXPECT_NE(platform::OpenComPort(platform::ComPortPath(static_cast<unsigned>(port))), nullptr);
}

}  // namespace
}  // namespace kx::test
