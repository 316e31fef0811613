/*
 * Feeds lines from two sources, a loopback stream port and standard input, to one ControlProtocol
 * and writes each answer back where the line came from. Each source has its own thread, and both
 * meet in Answer, whose lock makes a whole command one step. The port thread is joined by the
 * destructor; the input thread is detached.
 */
#include "control_server.h"

#include <cstdio>
#include <string>
#include <vector>

namespace kx::sim {

namespace {

constexpr std::size_t kLongestLine = 1 << 16;

bool IsLoopback(std::uint32_t address) { return (address >> 24) == 127; }

// Send may take only part of the text, so the rest is offered again until none is left. False
// means the connection is of no more use.
bool SendAll(platform::Socket& socket, const std::string& text) {
  std::span<const std::uint8_t> rest(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  while (!rest.empty()) {
    const long n = socket.Send(rest, {});
    if (n <= 0) return false;
    rest = rest.subspan(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

ControlServer::~ControlServer() {
  // Cleared before the join: ServePort looks at it between waits of 100, and the join would
  // otherwise not end.
  running_ = false;
  if (portThread_.joinable()) portThread_.join();
}

std::string ControlServer::Answer(const std::string& line) {
  std::lock_guard lock(answering_);
  return protocol_.Answer(line);
}

bool ControlServer::Listen(const platform::Endpoint& endpoint) {
  if (!IsLoopback(endpoint.address) || running_) return false;
  listener_ = platform::ListenStream(endpoint);
  if (!listener_) return false;
  running_ = true;
  portThread_ = std::thread([this] { ServePort(); });
  return true;
}

void ControlServer::ServePort() {
  std::vector<std::uint8_t> buffer(4096);
  while (running_) {
    if (!listener_->WaitAcceptable(100)) continue;
    std::unique_ptr<platform::Socket> connection = listener_->Accept();
    std::string pending;
    bool overlong = false;
    while (running_ && connection) {
      if (!connection->WaitReadable(100)) continue;
      const auto got = connection->Receive(buffer);
      if (got.result == platform::IoResult::kClosed || got.result == platform::IoResult::kError) break;
      if (got.result != platform::IoResult::kOk) continue;
      pending.append(reinterpret_cast<const char*>(buffer.data()), got.length);
      for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
        std::string line = pending.substr(0, end);
        pending.erase(0, end + 1);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::string answer = overlong ? "error line too long\n" : Answer(line);
        overlong = false;
        if (!SendAll(*connection, answer)) connection.reset();
        if (!connection) break;
      }
      // Bounds what a line without an end can occupy. A line of 70000 characters, read 4096 at a
      // time, is dropped after 69632; the remaining 368 and the newline then draw one error, and
      // the next line is answered normally.
      if (pending.size() > kLongestLine) {
        pending.clear();
        overlong = true;
      }
    }
  }
}

// The thread uses this object through its pointer and is never joined, so the server must outlive
// the reading.
void ControlServer::ServeStandardInput() {
  std::thread([this] {
    std::string line;
    char chunk[4096];
    while (std::fgets(chunk, sizeof chunk, stdin) != nullptr) {
      line += chunk;
      // fgets hands over at most 4095 characters, so a chunk without a newline is the start of a
      // longer line.
      if (line.empty() || line.back() != '\n') {
        if (line.size() > kLongestLine) line.clear();
        continue;
      }
      line.pop_back();
      if (!line.empty() && line.back() == '\r') line.pop_back();
      const std::string answer = Answer(line);
      // Flushed after each answer, since output to a pipe is buffered and the reader would wait
      // for it.
      if (std::fputs(answer.c_str(), stdout) < 0 || std::fflush(stdout) != 0) break;  // nobody reads
      line.clear();
    }
  }).detach();
}

}  // namespace kx::sim
