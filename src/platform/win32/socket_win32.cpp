// IPv4 sockets through Winsock. Every socket is non-blocking; waits are select() calls
// bounded by the caller's time.
#include "platform/win32/windows_headers.h"
#include <mstcpip.h>

#include <climits>
#include <cstdio>

#include "platform/clock.h"
#include "platform/socket.h"

// Not in every mingw-w64 release's headers; the value is Windows' own.
#ifndef SIO_UDP_CONNRESET
#define SIO_UDP_CONNRESET _WSAIOW(IOC_VENDOR, 12)
#endif

namespace kx::platform {
namespace {

// The version the controller's host software has always asked for; every call used
// here exists in it.
constexpr WORD kRequestedVersion = MAKEWORD(1, 1);

// The simulator and tests make sockets before the link starts the library: each
// socket made here holds a start of its own (Winsock counts them).
void EnsureSocketLibrary() {
  // Never cleaned up: threads may still use their sockets at exit, and the process's end
  // releases Winsock anyway.
  static const bool started = [] {
    WSADATA data{};
    return ::WSAStartup(kRequestedVersion, &data) == 0;
  }();
  static_cast<void>(started);
}

sockaddr_in ToSockaddr(const Endpoint& e) {
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(e.port);
  sa.sin_addr.s_addr = htonl(e.address);
  return sa;
}

Endpoint FromSockaddr(const sockaddr_in& sa) { return Endpoint{ntohl(sa.sin_addr.s_addr), ntohs(sa.sin_port)}; }

bool SetNonBlocking(SOCKET s) {
  u_long on = 1;
  return ::ioctlsocket(s, FIONBIO, &on) == 0;
}

timeval ToTimeval(std::int64_t ms) {
  if (ms < 0) ms = 0;
  if (ms > static_cast<std::int64_t>(INT_MAX) * 1000) ms = static_cast<std::int64_t>(INT_MAX) * 1000;
  return timeval{static_cast<long>(ms / 1000), static_cast<long>((ms % 1000) * 1000)};
}

enum class Readiness { kRead, kWrite };

// Waits until readable, or writable (which also covers a failed connect: Windows
// reports that in the exception set), within timeoutMs.
bool WaitFor(SOCKET s, Readiness what, std::int64_t timeoutMs) {
  const Deadline deadline(SystemClock(), timeoutMs);
  for (;;) {
    fd_set ready{};
    fd_set exceptions{};
    FD_ZERO(&ready);
    FD_ZERO(&exceptions);
    FD_SET(s, &ready);
    FD_SET(s, &exceptions);
    timeval tv = ToTimeval(deadline.RemainingMs());
    const int n = what == Readiness::kRead ? ::select(0, &ready, nullptr, nullptr, &tv)
                                           : ::select(0, nullptr, &ready, &exceptions, &tv);
    if (n > 0) return true;
    if (n == 0) return false;
    if (::WSAGetLastError() != WSAEINTR || deadline.Expired()) return false;
  }
}

int ClampLength(std::size_t n) { return n > INT_MAX ? INT_MAX : static_cast<int>(n); }

class WinSocket final : public Socket {
 public:
  WinSocket(SOCKET s, bool stream) : socket_(s), stream_(stream) {}
  ~WinSocket() override {
    if (stream_) {
      // Closed at once, not left lingering over unsent bytes.
      linger l{1, 0};
      ::setsockopt(socket_, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&l), sizeof l);
      ::shutdown(socket_, SD_BOTH);
    }
    ::closesocket(socket_);
  }

  bool WaitReadable(std::int64_t timeoutMs) override { return WaitFor(socket_, Readiness::kRead, timeoutMs); }

  ReceiveOutcome Receive(std::span<std::uint8_t> buffer) override {
    ReceiveOutcome out;
    char* data = reinterpret_cast<char*>(buffer.data());
    const int size = ClampLength(buffer.size());
    if (stream_) {
      const int n = ::recv(socket_, data, size, 0);
      if (n > 0) {
        out.result = IoResult::kOk;
        out.length = static_cast<std::size_t>(n);
      } else if (n == 0) {
        out.result = IoResult::kClosed;
      } else {
        out.result = ::WSAGetLastError() == WSAEWOULDBLOCK ? IoResult::kWouldBlock : IoResult::kError;
      }
      return out;
    }
    for (;;) {
      sockaddr_in from{};
      int fromLength = sizeof from;
      const int n = ::recvfrom(socket_, data, size, 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
      if (n >= 0) {
        out.result = IoResult::kOk;
        out.length = static_cast<std::size_t>(n);
        out.from = FromSockaddr(from);
        return out;
      }
      const int error = ::WSAGetLastError();
      // Winsock fills the buffer with the head of a longer datagram and drops the rest.
      if (error == WSAEMSGSIZE) {
        out.result = IoResult::kTooLong;
        out.length = buffer.size();
        out.from = FromSockaddr(from);
        return out;
      }
      // An earlier send's "port unreachable" reported on this socket: no datagram of ours.
      if (error == WSAECONNRESET) continue;
      out.result = error == WSAEWOULDBLOCK ? IoResult::kWouldBlock : IoResult::kError;
      return out;
    }
  }

  long Send(std::span<const std::uint8_t> bytes, const Endpoint& to) override {
    const char* data = reinterpret_cast<const char*>(bytes.data());
    const int size = ClampLength(bytes.size());
    for (;;) {
      int n;
      if (stream_) {
        n = ::send(socket_, data, size, 0);
      } else {
        const sockaddr_in sa = ToSockaddr(to);
        n = ::sendto(socket_, data, size, 0, reinterpret_cast<const sockaddr*>(&sa), sizeof sa);
      }
      if (n >= 0) return n;
      if (stream_ && ::WSAGetLastError() == WSAEWOULDBLOCK && WaitFor(socket_, Readiness::kWrite, 1000)) continue;
      return -1;
    }
  }

  std::size_t DiscardPending() override {
    std::size_t dropped = 0;
    char scratch[2048];
    // Bounded, so that a peer flooding the socket cannot hold the caller here.
    for (int i = 0; i < 256; ++i) {
      const int n = ::recv(socket_, scratch, sizeof scratch, 0);
      if (n > 0) {
        dropped += static_cast<std::size_t>(n);
        continue;
      }
      if (n == 0) {
        if (stream_) break;
        continue;  // an empty datagram
      }
      const int error = ::WSAGetLastError();
      if (error == WSAEMSGSIZE) {
        dropped += sizeof scratch;
        continue;
      }
      if (error == WSAECONNRESET && !stream_) continue;
      break;
    }
    return dropped;
  }

  std::optional<Endpoint> LocalEndpoint() const override {
    sockaddr_in sa{};
    int length = sizeof sa;
    if (::getsockname(socket_, reinterpret_cast<sockaddr*>(&sa), &length) != 0) return std::nullopt;
    return FromSockaddr(sa);
  }

 private:
  SOCKET socket_;
  bool stream_;
};

void SetNoDelay(SOCKET s) {
  const BOOL on = TRUE;
  ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
}

// Without this, a datagram socket that sent to a closed port fails its next receive.
void IgnorePortUnreachable(SOCKET s) {
  BOOL off = FALSE;
  DWORD returned = 0;
  ::WSAIoctl(s, SIO_UDP_CONNRESET, &off, sizeof off, nullptr, 0, &returned, nullptr, nullptr);
}

bool Bind(SOCKET s, const Endpoint& local) {
  const sockaddr_in sa = ToSockaddr(local);
  return ::bind(s, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) == 0;
}

template <typename T>
void SetOption(SOCKET s, int name, const T& value) {
  ::setsockopt(s, SOL_SOCKET, name, reinterpret_cast<const char*>(&value), sizeof value);
}

class WinListener final : public Listener {
 public:
  explicit WinListener(SOCKET s) : socket_(s) {}
  ~WinListener() override { ::closesocket(socket_); }
  bool WaitAcceptable(std::int64_t timeoutMs) override { return WaitFor(socket_, Readiness::kRead, timeoutMs); }
  std::unique_ptr<Socket> Accept() override {
    const SOCKET s = ::accept(socket_, nullptr, nullptr);
    if (s == INVALID_SOCKET) return nullptr;
    SetNonBlocking(s);
    SetNoDelay(s);
    return std::make_unique<WinSocket>(s, true);
  }

 private:
  SOCKET socket_;
};

}  // namespace

int StartSocketLibrary() {
  WSADATA data{};
  return ::WSAStartup(kRequestedVersion, &data);
}

void StopSocketLibrary() { ::WSACleanup(); }

std::unique_ptr<Socket> OpenDatagramSocket(std::uint16_t localPort) {
  EnsureSocketLibrary();
  const SOCKET s = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  if (s == INVALID_SOCKET) return nullptr;
  // The link's options; failures are not fatal, as on the controller's original host.
  SetNonBlocking(s);
  IgnorePortUnreachable(s);
  SetOption(s, SO_DEBUG, BOOL{FALSE});
  // Exclusive, so that a second process cannot bind the same port and take the replies.
  SetOption(s, SO_EXCLUSIVEADDRUSE, BOOL{TRUE});
  SetOption(s, SO_RCVTIMEO, DWORD{5});  // milliseconds
  SetOption(s, SO_SNDTIMEO, DWORD{5});
  SetOption(s, SO_SNDBUF, int{0x400000});
  SetOption(s, SO_RCVBUF, int{0x10000});
  SetOption(s, SO_BROADCAST, BOOL{TRUE});
  if (!Bind(s, Endpoint{INADDR_ANY, localPort})) {
    ::closesocket(s);
    return nullptr;
  }
  return std::make_unique<WinSocket>(s, false);
}

std::unique_ptr<Socket> BindDatagramSocket(const Endpoint& local) {
  EnsureSocketLibrary();
  const SOCKET s = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  if (s == INVALID_SOCKET) return nullptr;
  SetNonBlocking(s);
  IgnorePortUnreachable(s);
  // Without exclusive use a second bind of the same address and port would succeed.
  SetOption(s, SO_EXCLUSIVEADDRUSE, BOOL{TRUE});
  if (!Bind(s, local)) {
    ::closesocket(s);
    return nullptr;
  }
  return std::make_unique<WinSocket>(s, false);
}

std::unique_ptr<Socket> ConnectStreamSocket(const Endpoint& to, std::int64_t connectWaitMs) {
  EnsureSocketLibrary();
  const SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (s == INVALID_SOCKET) return nullptr;
  if (!SetNonBlocking(s)) std::printf("ioctlsocket failed with error: %ld\n", static_cast<long>(::WSAGetLastError()));
  const sockaddr_in sa = ToSockaddr(to);
  if (::connect(s, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0 && ::WSAGetLastError() != WSAEWOULDBLOCK) {
    ::closesocket(s);
    return nullptr;
  }
  WaitFor(s, Readiness::kWrite, connectWaitMs);
  int error = 0;
  int length = sizeof error;
  if (::getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length) != 0 || error != 0) {
    ::closesocket(s);
    return nullptr;
  }
  // Still connecting after the wait: not connected.
  sockaddr_in peer{};
  int peerLength = sizeof peer;
  if (::getpeername(s, reinterpret_cast<sockaddr*>(&peer), &peerLength) != 0) {
    ::closesocket(s);
    return nullptr;
  }
  SetNoDelay(s);
  return std::make_unique<WinSocket>(s, true);
}

std::unique_ptr<Listener> ListenStream(const Endpoint& local) {
  EnsureSocketLibrary();
  const SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (s == INVALID_SOCKET) return nullptr;
  // Windows lets a closed listener's port be bound again at once; address reuse here
  // would instead let two listeners share a port.
  SetOption(s, SO_EXCLUSIVEADDRUSE, BOOL{TRUE});
  if (!Bind(s, local) || ::listen(s, 8) != 0) {
    ::closesocket(s);
    return nullptr;
  }
  SetNonBlocking(s);
  return std::make_unique<WinListener>(s);
}

}  // namespace kx::platform
