/*
 * Frames are checked on their way to the families: Intercept appends those made wholly of job
 * commands under a lock and returns false either way. Stream hands out a copy under the same lock.
 */
#include "handlers/job_stream.h"

#include <algorithm>

#include "wire/job_commands.h"

namespace kx::sim {

bool JobStream::IsJobFrame(std::span<const std::uint8_t> clear) {
  if (clear.empty() || !wire::IsJobCommandByte(clear[0])) return false;
  // Plain pointers: every byte of a streamed job passes through this scan.
  const std::uint8_t* at = clear.data();
  const std::uint8_t* const last = at + clear.size();
  while (at != last) {
    const std::uint8_t* const next = std::find_if(at + 1, last, wire::IsJobCommandByte);
    // Each span runs from one command byte to just before the next. A single span FindJobCommand
    // does not know rejects the whole frame.
    if (wire::FindJobCommand(std::span(at, next)) == nullptr) return false;
    at = next;
  }
  return true;
}

bool JobStream::Handle(Exchange& exchange) {
  (void)exchange;
  return false;
}

bool JobStream::Intercept(Exchange& exchange) {
  if (IsJobFrame(exchange.Clear())) {
    std::lock_guard lock(mutex_);
    stream_.insert(stream_.end(), exchange.Clear().begin(), exchange.Clear().end());
  }
  return false;
}

Bytes JobStream::Stream() const {
  std::lock_guard lock(mutex_);
  return stream_;
}

void JobStream::Clear() {
  std::lock_guard lock(mutex_);
  stream_.clear();
}

}  // namespace kx::sim
