// IPv4 sockets: the datagram and stream sockets of the network link.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace kx::platform {

// Host-order IPv4 address and port.
struct Endpoint {
  std::uint32_t address = 0;
  std::uint16_t port = 0;
  bool operator==(const Endpoint&) const = default;
};

// Strict dotted-quad parsing: four decimal octets 0..255, no leading zeros, nothing else.
std::optional<std::uint32_t> ParseDottedIpv4(const char* text);
std::string FormatIpv4(std::uint32_t address);

enum class IoResult { kOk, kWouldBlock, kTooLong, kClosed, kError };

struct ReceiveOutcome {
  IoResult result = IoResult::kError;
  std::size_t length = 0;
  Endpoint from;
};

// Starts and stops the platform socket library (a no-op on POSIX). Returns 0 or an error.
int StartSocketLibrary();
void StopSocketLibrary();

class Socket {
 public:
  virtual ~Socket() = default;
  // Waits until readable (or, for a stream, closed) or the timeout; true when readable.
  virtual bool WaitReadable(std::int64_t timeoutMs) = 0;
  // Receives without blocking.
  virtual ReceiveOutcome Receive(std::span<std::uint8_t> buffer) = 0;
  // Sends; datagram sockets to `to`, stream sockets ignore it. Returns bytes taken or -1.
  virtual long Send(std::span<const std::uint8_t> bytes, const Endpoint& to) = 0;
  // Drops whatever is queued for reading; returns how many bytes were dropped.
  virtual std::size_t DiscardPending() = 0;
  virtual std::optional<Endpoint> LocalEndpoint() const = 0;
};

// The link's UDP socket with its options (non-blocking, buffers, broadcast), bound to
// the any address at `localPort` for its own use alone. Null when it cannot be created or
// bound (also when another socket holds the port).
std::unique_ptr<Socket> OpenDatagramSocket(std::uint16_t localPort);

// A datagram socket bound to a given address (the simulator's side).
std::unique_ptr<Socket> BindDatagramSocket(const Endpoint& local);

// A non-blocking stream connected to `to`, waiting at most `connectWaitMs` for the
// connection to complete. Null on failure.
std::unique_ptr<Socket> ConnectStreamSocket(const Endpoint& to, std::int64_t connectWaitMs);

class Listener {
 public:
  virtual ~Listener() = default;
  virtual bool WaitAcceptable(std::int64_t timeoutMs) = 0;
  virtual std::unique_ptr<Socket> Accept() = 0;
};

std::unique_ptr<Listener> ListenStream(const Endpoint& local);

}  // namespace kx::platform
