// The library's process-wide link with its serial opener pointed at test doubles: COM
// port numbers and the adapter search resolve to paths the test controls, and the
// FTDI driver is whatever the test installs (none by default).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kxlib.h"
#include "link/link.h"
#include "link/serial_opener.h"
#include "platform/pseudo_terminal.h"
#include "serial_server.h"
#include "simulator.h"
#include "support/sim_session.h"
#include "session/session.h"

namespace kx::test {

class SerialLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!platform::PseudoTerminalsExist()) GTEST_SKIP() << "this system has no pseudo-terminals";
    ASSERT_TRUE(server_.Start()) << "no pseudo-terminal";
  }
  void TearDown() override { KX_Close(); }

  // A system where COM port n opens the simulator's line and no adapter is found.
  link::SerialSystem System() {
    link::SerialSystem system;
    system.comPortPath = [this](unsigned n) {
      requested_.push_back(n);
      return server_.DevicePath();
    };
    system.finderRoots = {empty_.File("sys"), empty_.File("dev")};
    system.loadFtdiDriver = [] { return std::unique_ptr<platform::FtdiDriver>(); };
    return system;
  }
  void Install(link::SerialSystem system) {
    kx::session::DefaultState().Link().SetSerialOpener(std::make_unique<link::PlatformSerialOpener>(std::move(system)));
  }
  // Opens COM port 3, i.e. the simulator's line.
  void OpenLine() {
    Install(System());
    ASSERT_EQ(KX_Open(0, 3, nullptr), 0u);
  }

  sim::Simulator sim_;
  sim::SerialServer server_{sim_};
  std::vector<unsigned> requested_;
  TempDir empty_;
};

}  // namespace kx::test
