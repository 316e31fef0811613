/*
 * Creates a pseudo-terminal pair and carries bytes through its master end. OpenPseudoTerminal
 * prepares the master, opens the slave and hands both descriptors to one object, which closes them
 * when destroyed. The master is non-blocking, so Write and Read do their waiting in poll with a
 * bounded time.
 */
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "platform/pseudo_terminal.h"

namespace kx::platform {
namespace {

class PosixPseudoTerminal final : public PseudoTerminal {
 public:
  PosixPseudoTerminal(int master, int slave, std::string path)
      : master_(master), slave_(slave), path_(std::move(path)) {}
  ~PosixPseudoTerminal() override {
    ::close(slave_);
    ::close(master_);
  }

  const std::string& SlavePath() const override { return path_; }

  long Write(std::span<const std::uint8_t> bytes) override {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
      if (n > 0) {
        done += static_cast<std::size_t>(n);
      } else if (n < 0 && errno == EINTR) {
        // A signal arrived before anything was transferred, so the same range is tried again.
        continue;
      } else if (n < 0 && errno == EAGAIN) {
        // The terminal's queue is full; each wait for room is limited to one second.
        pollfd p{master_, POLLOUT, 0};
        if (::poll(&p, 1, 1000) <= 0) break;
      } else {
        break;
      }
    }
    // Partial progress is reported as a count: 4 of 10 bytes gives 4, none of 10 gives -1, and an
    // empty span gives 0.
    return done == 0 && !bytes.empty() ? -1 : static_cast<long>(done);
  }

  long Read(std::span<std::uint8_t> buffer, std::int64_t timeoutMs) override {
    pollfd p{master_, POLLIN, 0};
    // A negative timeout would make poll wait forever, so it becomes 0, an immediate check.
    const int wait = timeoutMs > INT_MAX ? INT_MAX : static_cast<int>(timeoutMs < 0 ? 0 : timeoutMs);
    const int r = ::poll(&p, 1, wait);
    if (r < 0) return errno == EINTR ? 0 : -1;
    if (r == 0) return 0;
    const ssize_t n = ::read(master_, buffer.data(), buffer.size());
    if (n < 0) return (errno == EAGAIN || errno == EINTR) ? 0 : -1;
    return static_cast<long>(n);
  }

 private:
  int master_;
  int slave_;
  std::string path_;
};

}  // namespace

bool PseudoTerminalsExist() { return true; }

std::unique_ptr<PseudoTerminal> OpenPseudoTerminal() {
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (master < 0) return nullptr;
  char name[128];
  // The slave cannot be opened until grantpt and unlockpt have succeeded.
  if (::grantpt(master) != 0 || ::unlockpt(master) != 0 || ::ptsname_r(master, name, sizeof name) != 0) {
    ::close(master);
    return nullptr;
  }
  // Held open so that the master never sees a hang-up between the library's opens.
  const int slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave < 0) {
    ::close(master);
    return nullptr;
  }
  return std::make_unique<PosixPseudoTerminal>(master, slave, name);
}

}  // namespace kx::platform
