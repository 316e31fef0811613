// The link's fixed local port belongs to one socket: a second host opening on it fails,
// and the first keeps its link.
#include <gtest/gtest.h>

#include <cstdint>

#include "kxlib.h"
#include "platform/socket.h"
#include "support/sim_session.h"

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace kx::test {
namespace {

class ExclusivePort : public SimSession {
 protected:
  void SetUp() override {
    StartSimOnly();
    // A port that was free a moment ago.
    auto probe = platform::OpenDatagramSocket(0);
    ASSERT_NE(probe, nullptr);
    port_ = probe->LocalEndpoint().value().port;
    probe.reset();
    KX_SetIPPort(1, port_);
    ASSERT_EQ(KX_Open(1, 0, Address().c_str()), 0u);
  }
  bool LinkAnswers() {
    std::uint8_t raw[5] = {};
    return KX_ReadParam(0x2FE, raw) == 0;
  }
  std::uint16_t port_ = 0;
};

TEST_F(ExclusivePort, ASecondSocketCannotBindTheLinksPort) {
  EXPECT_EQ(platform::OpenDatagramSocket(port_), nullptr);
  EXPECT_TRUE(LinkAnswers());
}

#ifndef _WIN32
TEST_F(ExclusivePort, ASecondProcessOpeningOnThePortFailsAndTheFirstKeepsItsLink) {
  int toParent[2];
  int toChild[2];
  ASSERT_EQ(::pipe(toParent), 0);
  ASSERT_EQ(::pipe(toChild), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The inherited link is dropped first, as a new process would not have it.
    KX_Close();
    const auto status = static_cast<std::uint8_t>(KX_Open(1, 0, Address().c_str()));
    (void)!::write(toParent[1], &status, 1);
    // Holds whatever it opened while the parent reads.
    std::uint8_t go = 0;
    (void)!::read(toChild[0], &go, 1);
    ::_exit(0);
  }
  std::uint8_t childStatus = 0xFF;
  ASSERT_EQ(::read(toParent[0], &childStatus, 1), 1);
  EXPECT_EQ(childStatus, 1u);
  EXPECT_TRUE(LinkAnswers());
  EXPECT_TRUE(LinkAnswers());
  const std::uint8_t go = 1;
  ASSERT_EQ(::write(toChild[1], &go, 1), 1);
  int wstatus = 0;
  ASSERT_EQ(::waitpid(child, &wstatus, 0), child);
  for (int fd : {toParent[0], toParent[1], toChild[0], toChild[1]}) ::close(fd);
}
#endif

}  // namespace
}  // namespace kx::test
