/*
 * Carries IPv4 datagrams and TCP streams over POSIX descriptors, with waiting kept apart from the
 * transfer. The open, bind, connect and accept functions each prepare a descriptor and hand it to
 * an object that closes it on destruction; on a failed setup step they close it themselves and
 * return null. One socket class serves both kinds, a flag chosen at construction deciding how it
 * receives, sends and closes. Waits go through a single poll helper, and callers normally wait for
 * readiness before they receive or accept.
 */
#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "platform/clock.h"
#include "platform/posix/nonblocking.h"
#include "platform/socket.h"

namespace kx::platform {

bool posix::SetNonBlocking(int fd) {
  const int flags = ::fcntl(fd, F_GETFL, 0);
  // The current flags are read first because F_SETFL replaces the whole set; O_NONBLOCK is added
  // to them.
  return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

void posix::SetStreamNonBlocking(int fd) {
  if (!SetNonBlocking(fd)) std::printf("ioctlsocket failed with error: %ld\n", static_cast<long>(errno));
}

namespace {

using posix::SetNonBlocking;

sockaddr_in ToSockaddr(const Endpoint& e) {
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(e.port);
  sa.sin_addr.s_addr = htonl(e.address);
  return sa;
}

Endpoint FromSockaddr(const sockaddr_in& sa) {
  return Endpoint{ntohl(sa.sin_addr.s_addr), ntohs(sa.sin_port)};
}

// Waits for `events` on fd up to timeoutMs, retrying interrupted waits on the remaining time.
bool WaitFor(int fd, short events, std::int64_t timeoutMs) {
  const Deadline deadline(SystemClock(), timeoutMs);
  for (;;) {
    pollfd p{fd, events, 0};
    const int n = ::poll(&p, 1, static_cast<int>(deadline.RemainingMs()));
    // Error and hang-up conditions count as well, since poll reports them unasked. True therefore
    // means that the next call will not wait, not that it will succeed.
    if (n > 0) return true;
    if (n == 0) return false;
    if (errno != EINTR) return false;
    if (deadline.Expired()) return false;
  }
}

// Owns its descriptor from construction on, so whoever passes one in must not close it.
class PosixSocket final : public Socket {
 public:
  PosixSocket(int fd, bool stream) : fd_(fd), stream_(stream) {}
  ~PosixSocket() override {
    if (stream_) {
      // Linger switched on with zero time makes close drop unsent data and return at once, instead
      // of leaving the connection to finish in the background.
      linger l{1, 0};
      ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &l, sizeof l);
      ::shutdown(fd_, SHUT_RDWR);
    }
    ::close(fd_);
  }

  bool WaitReadable(std::int64_t timeoutMs) override { return WaitFor(fd_, POLLIN, timeoutMs); }

  ReceiveOutcome Receive(std::span<std::uint8_t> buffer) override {
    ReceiveOutcome out;
    if (stream_) {
      for (;;) {
        const ssize_t n = ::recv(fd_, buffer.data(), buffer.size(), 0);
        if (n > 0) {
          out.result = IoResult::kOk;
          out.length = static_cast<std::size_t>(n);
        } else if (n == 0) {
          // Zero from a stream means that the peer has ended its side; on a datagram socket it is
          // merely an empty datagram, reported below as kOk with length 0.
          out.result = IoResult::kClosed;
        } else if (errno == EINTR) {
          continue;
        } else {
          out.result = (errno == EAGAIN || errno == EWOULDBLOCK) ? IoResult::kWouldBlock : IoResult::kError;
        }
        return out;
      }
    }
    for (;;) {
      sockaddr_in from{};
      socklen_t fromLen = sizeof from;
      // MSG_TRUNC reports the datagram's real length, so one too long is recognised.
      const ssize_t n = ::recvfrom(fd_, buffer.data(), buffer.size(), MSG_TRUNC,
                                   reinterpret_cast<sockaddr*>(&from), &fromLen);
      if (n >= 0) {
        // Only datagrams carry a sender; for a stream `from` keeps its zero default.
        out.from = FromSockaddr(from);
        // With a 1024-byte buffer and a 1500-byte datagram, n is 1500: the result is kTooLong with
        // length 1024, and the other 476 bytes are gone.
        if (static_cast<std::size_t>(n) > buffer.size()) {
          out.result = IoResult::kTooLong;
          out.length = buffer.size();
        } else {
          out.result = IoResult::kOk;
          out.length = static_cast<std::size_t>(n);
        }
        return out;
      }
      if (errno == EINTR) continue;
      out.result = (errno == EAGAIN || errno == EWOULDBLOCK) ? IoResult::kWouldBlock : IoResult::kError;
      return out;
    }
  }

  long Send(std::span<const std::uint8_t> bytes, const Endpoint& to) override {
    for (;;) {
      ssize_t n;
      if (stream_) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error; otherwise SIGPIPE would
        // by default end the process. A stream may take fewer bytes than given, so the caller must
        // look at the count.
        n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      } else {
        const sockaddr_in sa = ToSockaddr(to);
        n = ::sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&sa), sizeof sa);
      }
      if (n >= 0) return static_cast<long>(n);
      if (errno == EINTR) continue;
      if (stream_ && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        // A full stream buffer gets up to a second to drain before each new try. A datagram that
        // finds no room fails at once.
        if (WaitFor(fd_, POLLOUT, 1000)) continue;
      }
      return -1;
    }
  }

  std::size_t DiscardPending() override {
    std::size_t dropped = 0;
    std::uint8_t scratch[2048];
    // Bounded, so that a peer flooding the socket cannot hold the caller here.
    for (int i = 0; i < 256; ++i) {
      // MSG_DONTWAIT ends the loop with an error once the queue is empty, whatever mode the
      // descriptor is in.
      const ssize_t n = ::recv(fd_, scratch, sizeof scratch, MSG_DONTWAIT);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) break;
      // An empty datagram also gives 0 but may have others queued behind it, so only a stream
      // stops here.
      if (n == 0 && stream_) break;
      dropped += static_cast<std::size_t>(n);
    }
    return dropped;
  }

  std::optional<Endpoint> LocalEndpoint() const override {
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&sa), &len) != 0) return std::nullopt;
    return FromSockaddr(sa);
  }

  int Fd() const { return fd_; }

 private:
  int fd_;
  bool stream_;
};

class PosixListener final : public Listener {
 public:
  explicit PosixListener(int fd) : fd_(fd) {}
  ~PosixListener() override { ::close(fd_); }
  bool WaitAcceptable(std::int64_t timeoutMs) override { return WaitFor(fd_, POLLIN, timeoutMs); }
  std::unique_ptr<Socket> Accept() override {
    // Null also covers the case of no connection waiting, as the listening descriptor does not
    // block.
    const int fd = ::accept(fd_, nullptr, nullptr);
    if (fd < 0) return nullptr;
    // Linux does not pass the listener's non-blocking mode on to accepted sockets, so it is set
    // anew.
    SetNonBlocking(fd);
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return std::make_unique<PosixSocket>(fd, true);
  }

 private:
  int fd_;
};

}  // namespace

int StartSocketLibrary() { return 0; }
void StopSocketLibrary() {}

std::unique_ptr<Socket> OpenDatagramSocket(std::uint16_t localPort) {
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return nullptr;
  SetNonBlocking(fd);
  // The link's options; failures are not fatal, as on the controller's original host.
  const int zero = 0;
  const int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_DEBUG, &zero, sizeof zero);
  // No SO_REUSEADDR: on a datagram socket it would let a second process bind the same
  // port and take the link's replies.
  timeval tv{0, 5000};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
  const int sendBuffer = 0x400000;
  const int receiveBuffer = 0x10000;
  ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &sendBuffer, sizeof sendBuffer);
  ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
  ::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &one, sizeof one);
  // Port 0 lets the system pick a free port, which LocalEndpoint then reports.
  const sockaddr_in local = ToSockaddr(Endpoint{INADDR_ANY, localPort});
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
    ::close(fd);
    return nullptr;
  }
  return std::make_unique<PosixSocket>(fd, false);
}

std::unique_ptr<Socket> BindDatagramSocket(const Endpoint& localEndpoint) {
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return nullptr;
  SetNonBlocking(fd);
  const sockaddr_in local = ToSockaddr(localEndpoint);
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
    ::close(fd);
    return nullptr;
  }
  return std::make_unique<PosixSocket>(fd, false);
}

std::unique_ptr<Socket> ConnectStreamSocket(const Endpoint& to, std::int64_t connectWaitMs) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return nullptr;
  posix::SetStreamNonBlocking(fd);
  const sockaddr_in sa = ToSockaddr(to);
  // A non-blocking connect usually reports EINPROGRESS, meaning that the handshake goes on in the
  // background.
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0 && errno != EINPROGRESS) {
    ::close(fd);
    return nullptr;
  }
  // The result is not needed: a refused connection also ends the wait, and the two checks below
  // tell success, failure and time-out apart.
  WaitFor(fd, POLLOUT, connectWaitMs);
  int error = 0;
  socklen_t len = sizeof error;
  // SO_ERROR holds the outcome of the background connect, for example ECONNREFUSED; it stays 0
  // while the attempt is still running.
  if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) != 0 || error != 0) {
    ::close(fd);
    return nullptr;
  }
  // Still connecting after the wait: not connected.
  sockaddr_in peer{};
  socklen_t peerLen = sizeof peer;
  if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLen) != 0) {
    ::close(fd);
    return nullptr;
  }
  const int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return std::make_unique<PosixSocket>(fd, true);
}

std::unique_ptr<Listener> ListenStream(const Endpoint& localEndpoint) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return nullptr;
  // SO_REUSEADDR lets a restarted listener bind its port while old connections on it are still in
  // TIME_WAIT.
  const int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  const sockaddr_in local = ToSockaddr(localEndpoint);
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0 || ::listen(fd, 8) != 0) {
    ::close(fd);
    return nullptr;
  }
  // A pending connection can vanish between the wait and the accept; a blocking descriptor would
  // then hold Accept until another came.
  SetNonBlocking(fd);
  return std::make_unique<PosixListener>(fd);
}

}  // namespace kx::platform
