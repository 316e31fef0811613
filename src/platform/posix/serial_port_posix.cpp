#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "platform/serial_port.h"

namespace kx::platform {
namespace {

// A write that makes no progress for this long has stalled (the line never drains).
constexpr int kWriteStallMs = 1000;

int PollMs(std::int64_t ms) { return ms > INT_MAX ? INT_MAX : static_cast<int>(ms); }

// Raw 19200 8N1, no flow control. Every word is assigned whole rather than patched,
// so nothing a previous user of the port left behind survives (cfmakeraw keeps some).
termios RawSettings(const termios& current) {
  termios t = current;
  t.c_iflag = INPCK;  // parity checking as the controller's line expects; no translation
  t.c_oflag = 0;
  t.c_lflag = 0;
  t.c_cflag = CS8 | CREAD | CLOCAL;  // one stop bit, no parity, no RTS/CTS, no hang-up on close
  for (auto& c : t.c_cc) c = 0;
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  cfsetispeed(&t, B19200);
  cfsetospeed(&t, B19200);
  return t;
}

bool SettingsTook(const termios& want, const termios& got) {
  constexpr tcflag_t kLine = CSIZE | CSTOPB | PARENB | PARODD | CRTSCTS | CREAD | CLOCAL | HUPCL;
  return got.c_iflag == want.c_iflag && got.c_oflag == want.c_oflag && got.c_lflag == want.c_lflag &&
         (got.c_cflag & kLine) == (want.c_cflag & kLine) && cfgetispeed(&got) == B19200 &&
         cfgetospeed(&got) == B19200;
}

class PosixSerialPort final : public SerialPort {
 public:
  explicit PosixSerialPort(int fd) : fd_(fd) {}
  ~PosixSerialPort() override {
    ::ioctl(fd_, TIOCNXCL);
    ::close(fd_);  // also releases the flock
  }

  long Write(std::span<const std::uint8_t> bytes) override {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
      if (n > 0) {
        done += static_cast<std::size_t>(n);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        pollfd p{fd_, POLLOUT, 0};
        const int r = ::poll(&p, 1, kWriteStallMs);
        if (r > 0 && (p.revents & POLLOUT)) continue;
        if (r < 0 && errno == EINTR) continue;
      }
      break;
    }
    if (done == 0 && !bytes.empty()) return -1;
    return static_cast<long>(done);
  }

  long Read(std::span<std::uint8_t> buffer, const Deadline& deadline) override {
    std::size_t have = 0;
    while (have < buffer.size()) {
      const ssize_t n = ::read(fd_, buffer.data() + have, buffer.size() - have);
      if (n > 0) {
        have += static_cast<std::size_t>(n);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) return have > 0 ? static_cast<long>(have) : -1;
      if (deadline.Expired()) break;
      pollfd p{fd_, POLLIN, 0};
      const int r = ::poll(&p, 1, PollMs(deadline.RemainingMs()));
      if (r < 0 && errno != EINTR) return have > 0 ? static_cast<long>(have) : -1;
      if (r > 0 && !(p.revents & POLLIN)) return have > 0 ? static_cast<long>(have) : -1;  // hang-up or error
    }
    return static_cast<long>(have);
  }

  void DiscardInput() override { ::tcflush(fd_, TCIFLUSH); }

 private:
  int fd_;
};

}  // namespace

std::unique_ptr<SerialPort> OpenComPort(const std::string& path) {
  // No controlling terminal; non-blocking so that the open never waits for carrier and
  // every wait is a poll against a deadline.
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  const auto fail = [fd]() -> std::unique_ptr<SerialPort> {
    ::close(fd);
    return nullptr;
  };
  // The port is ours alone while the link is open.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) return fail();
  termios current{};
  if (::tcgetattr(fd, &current) != 0) return fail();
  if (::ioctl(fd, TIOCEXCL) != 0) return fail();
  auto port = std::make_unique<PosixSerialPort>(fd);
  const termios want = RawSettings(current);
  // tcsetattr succeeds when any one setting took: read them back to be sure of all.
  termios got{};
  if (::tcsetattr(fd, TCSANOW, &want) != 0 || ::tcgetattr(fd, &got) != 0 || !SettingsTook(want, got))
    return nullptr;
  ::tcflush(fd, TCIOFLUSH);
  return port;
}

std::string ComPortPath(unsigned number) {
  // COM1 is the first serial port, /dev/ttyS0; Wine numbers them the same way.
  return "/dev/ttyS" + std::to_string(number > 0 ? number - 1 : 0);
}

}  // namespace kx::platform
