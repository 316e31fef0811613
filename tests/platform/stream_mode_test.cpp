// The stream link's socket mode: the library's one diagnostic line.
#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <fcntl.h>
#include <string>

#include "platform/posix/nonblocking.h"

namespace kx::platform {
namespace {

TEST(StreamSocketMode, AFailureIsReportedOnStandardOutputAndOnlyThen) {
  testing::internal::CaptureStdout();
  // With -1 the call fails with EBADF, and that number is expected in the printed line. The
  // wording is compared whole, including the newline.
  posix::SetStreamNonBlocking(-1);  // no such descriptor
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "ioctlsocket failed with error: " + std::to_string(EBADF) + "\n");

  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  testing::internal::CaptureStdout();
  posix::SetStreamNonBlocking(fd);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  // Silence alone would also come from a function that did nothing, so the flag is read back from
  // the socket.
  EXPECT_NE(::fcntl(fd, F_GETFL, 0) & O_NONBLOCK, 0);
  ::close(fd);
}

}  // namespace
}  // namespace kx::platform
#endif
